/*
 * Looks up material properties with find rather than operator[], so reading a missing one yields
 * white or 0 without adding an entry.
 */
#include "engine/render/Material.h"

namespace engine {

Color Material::GetColor(const std::string& prop) const {
    auto it = colors.find(prop);
    return it == colors.end() ? Color{1, 1, 1, 1} : it->second;
}

float Material::GetFloat(const std::string& prop) const {
    auto it = floats.find(prop);
    return it == floats.end() ? 0.0f : it->second;
}

std::shared_ptr<Material> Material::Clone() const {
    auto m = std::make_shared<Material>(*this);
    m->name = name + " (Instance)";
    // The copy counts its own changes from zero, independent of the source.
    m->version = 0;
    return m;
}

}  // namespace engine
