#pragma once
// On the camera: keeps the command list that draws the glow objects into the glow map,
// rebuilds it when the set of glow objects changes, and spreads the map into a halo.
#include <memory>
#include <vector>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/render/Camera.h"
#include "engine/render/CommandBuffer.h"
#include "engine/render/Graphics.h"
#include "engine/render/Material.h"

namespace lamplight {

class SelectiveBloom;

class BloomEngine : public engine::Component, public engine::ImageEffect {
public:
    float Radius = 4;
    float Step = 1;

    // Forward to the registry; nothing happens when none is available.
    static void Add(SelectiveBloom* glow);
    static void Remove(SelectiveBloom* glow);

    void OnEnable() override;
    void OnDisable() override;
    void OnRenderImage(engine::RenderTexture* src, engine::RenderTexture* dst) override;

    const engine::Ref<engine::CommandBuffer>& buffer() const { return _buffer; }
    int buildCount() const { return builds_; }
    static void Reflect(engine::TypeBuilder<BloomEngine>& t);

private:
    void OnGlowObjectsChanged();
    void Reset();
    void SetupIfNecessary();
    void SetupMaterial();
    void BuildCommand();

    engine::Ref<engine::Material> _material;
    engine::Ref<engine::CommandBuffer> _buffer;
    engine::Ref<engine::Camera> _camera;
    int builds_ = 0;
    // The glow material of each object in the list, kept across rebuilds (the list is
    // rebuilt whenever a lamp joins, leaves or changes; making them anew would cost a
    // material per object per change). In list order; holds only the listed objects.
    struct GlowMaterial {
        const SelectiveBloom* key;
        std::weak_ptr<SelectiveBloom> owner;  // tells a new object at a reused address apart
        engine::Ref<engine::Material> material;
        const engine::Shader* shader;  // the material's shader, and the values last set on it
        engine::Color color;
        float strength;
    };
    std::vector<GlowMaterial> _glowMaterials;
};

}  // namespace lamplight
