/*
 * Gives a renderer its private material on demand and lists the fields exposed through reflection.
 */
#include "engine/render/MeshRenderer.h"

namespace engine {

// Once made, the instance no longer follows sharedMaterial, even if that is replaced. Without a
// shared material it starts as a default Material.
Material& MeshRenderer::material() {
    if (!instance_) instance_ = sharedMaterial ? sharedMaterial->Clone() : std::make_shared<Material>();
    return *instance_;
}

void MeshRenderer::Reflect(TypeBuilder<MeshRenderer>& t) {
    t.field("mesh", &MeshRenderer::mesh)
        .field("material", &MeshRenderer::sharedMaterial)
        .field("castShadows", &MeshRenderer::castShadows);
}

void SpriteRenderer::Reflect(TypeBuilder<SpriteRenderer>& t) {
    t.field("color", &SpriteRenderer::color)
        .field("sprite", &SpriteRenderer::sprite)
        .field("size", &SpriteRenderer::size)
        .field("sortingOrder", &SpriteRenderer::sortingOrder);
}

}  // namespace engine
