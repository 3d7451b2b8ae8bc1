#pragma once
// Draws a mesh (made in code, found by name) with a material.
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/render/Material.h"

namespace engine {

class MeshRenderer : public Component {
public:
    std::string mesh;  // "Tile", "Lamp", "Ball", "Cube", ...
    Ref<Material> sharedMaterial;
    bool castShadows = true;

    // The renderer's own instance; made from the shared material on first use.
    Material& material();
    bool hasInstance() const { return bool(instance_); }
    // The material the renderer draws with: its instance if it has one, else the shared one.
    const Material* drawMaterial() const { return instance_ ? instance_.get() : sharedMaterial.get(); }
    void GetPropertyBlock(PropertyBlock& out) const { out = block_; }
    void SetPropertyBlock(const PropertyBlock& b) { block_ = b; }
    const PropertyBlock& propertyBlock() const { return block_; }

    static void Reflect(TypeBuilder<MeshRenderer>& t);

private:
    Ref<Material> instance_;
    PropertyBlock block_;
};

// A flat coloured sprite (background, decor).
class SpriteRenderer : public Component {
public:
    Color color{1, 1, 1, 1};
    std::string sprite;
    Vec2 size{1, 1};
    int sortingOrder = 0;
    static void Reflect(TypeBuilder<SpriteRenderer>& t);
};

}  // namespace engine
