/*
 * Records a command buffer that draws the registered glow objects into a glow map before lighting,
 * and filters the camera image in OnRenderImage. While enabled it listens to the registry; each
 * change drops the buffer and records a new one. The per-object materials outlive the buffer in
 * _glowMaterials, so a rebuild mostly reuses them. OnDisable undoes the subscription and the
 * buffer but keeps the materials for the next enable.
 */
#include "presentation/BloomEngine.h"

#include "engine/render/MeshRenderer.h"
#include "presentation/BloomRegistry.h"
#include "presentation/SelectiveBloom.h"

namespace lamplight {

using engine::Graphics;
using engine::RenderTexture;

void BloomEngine::Add(SelectiveBloom* glow) {
    if (auto* reg = BloomRegistry::Instance()) reg->Add(glow);
}

void BloomEngine::Remove(SelectiveBloom* glow) {
    if (auto* reg = BloomRegistry::Instance()) reg->Remove(glow);
}

void BloomEngine::OnEnable() {
    // The handler captures a bare this, so it must be unsubscribed under the same owner before the
    // component goes away.
    if (auto* reg = BloomRegistry::Instance()) reg->Subscribe(this, [this] { OnGlowObjectsChanged(); });
    SetupIfNecessary();
}

void BloomEngine::OnDisable() {
    // Unsubscribed first, so no later change can rebuild the buffer of a disabled component.
    if (auto* reg = BloomRegistry::Instance()) reg->Unsubscribe(this);
    Reset();
}

void BloomEngine::OnGlowObjectsChanged() {
    Reset();
    SetupIfNecessary();
}

// Does nothing without a buffer, so it can be called repeatedly. The camera lets go of the buffer
// before it is released.
void BloomEngine::Reset() {
    if (!_buffer) return;
    if (_camera) _camera->RemoveCommandBuffer(engine::CameraEvent::BeforeLighting, _buffer);
    _buffer->Release();
    _buffer = nullptr;
}

void BloomEngine::SetupIfNecessary() {
    if (!_camera) _camera = GetComponent<engine::Camera>();
    if (!_buffer) BuildCommand();
    SetupMaterial();
}

// Called again for each image, so a shader that was not found at first is picked up once it is
// available.
void BloomEngine::SetupMaterial() {
    if (_material) return;
    if (const auto* shader = engine::Shader::Find("Custom/Bloom")) {
        _material = std::make_shared<engine::Material>();
        _material->name = "Bloom";
        _material->shader = shader->name;
    }
}

void BloomEngine::BuildCommand() {
    ++builds_;
    _buffer = std::make_shared<engine::CommandBuffer>();
    _buffer->name = "Selective Bloom";
    const int glowMap = engine::Shader::PropertyToID("_GlowMap");
    _buffer->GetTemporaryRT(glowMap, -1, -1, 24, engine::FilterMode::Bilinear);
    _buffer->SetRenderTarget(glowMap);
    // Pixels that no glow object covers stay black in the map.
    _buffer->ClearRenderTarget(true, true, engine::Color{0, 0, 0, 1});

    std::vector<engine::Ref<SelectiveBloom>> objects;
    if (auto* reg = BloomRegistry::Instance()) objects = reg->Objects();
    // The 4 covers the commands that are not draws: three above and the global texture at the end.
    _buffer->Reserve(objects.size() + 4);
    const auto* emission = engine::Shader::Find("Custom/Emission");
    std::vector<GlowMaterial> kept;
    kept.reserve(objects.size());
    // The list mostly keeps its order between rebuilds (one object joins or leaves), so
    // each object's old entry is looked for near its place first.
    auto findOld = [this](const SelectiveBloom* key, size_t at) -> const GlowMaterial* {
        const size_t n = _glowMaterials.size();
        // Tries at, at - 1, at + 1 and at - 2. When one object leaves, each later one moves down a
        // place and finds its entry at at + 1.
        for (size_t d : {size_t(0), size_t(1)}) {
            if (at + d < n && _glowMaterials[at + d].key == key) return &_glowMaterials[at + d];
            // The first test keeps the unsigned index from wrapping below zero.
            if (at >= d + 1 && at - d - 1 < n && _glowMaterials[at - d - 1].key == key)
                return &_glowMaterials[at - d - 1];
        }
        // Covers larger shifts, such as several places at once.
        for (const auto& g : _glowMaterials)
            if (g.key == key) return &g;
        return nullptr;
    };
    for (size_t i = 0; i < objects.size(); ++i) {
        const auto& glow = objects[i];
        auto renderer = glow->gameObject().GetComponent<engine::MeshRenderer>();
        engine::Ref<engine::Material> mat;
        if (emission) {
            const GlowMaterial* old = findOld(glow.get(), i);
            // A matching address with a living owner can only be the same object; a changed shader
            // also calls for a new material.
            if (old && !old->owner.expired() && old->shader == emission) {
                // Copied, not moved, because later searches still read the old list. Both entries
                // share one material.
                GlowMaterial& g = kept.emplace_back(*old);
                mat = g.material;
                // The assignment inside the call updates the record together with the material, so
                // the two cannot drift apart.
                if (!(g.color == glow->Color)) mat->SetColor("_BloomColor", g.color = glow->Color);
                if (g.strength != glow->Strength) mat->SetFloat("_Strength", g.strength = glow->Strength);
            } else {
                mat = std::make_shared<engine::Material>();
                mat->name = "Glow " + glow->gameObject().name;
                mat->shader = emission->name;
                mat->SetColor("_BloomColor", glow->Color);
                mat->SetFloat("_Strength", glow->Strength);
                kept.push_back({glow.get(), glow, mat, emission, glow->Color, glow->Strength});
            }
        }
        // An object without a renderer keeps its material entry but is not drawn; without the
        // emission shader nothing is drawn.
        if (renderer && mat) _buffer->DrawRenderer(renderer, mat, 0, -1);
    }
    // Entries of objects that left are dropped here, after the loop has finished searching the old
    // list.
    _glowMaterials = std::move(kept);
    _buffer->SetGlobalTexture(glowMap, glowMap);
    // Reset removes the buffer from this same event, so the two must be changed together.
    if (_camera) _camera->AddCommandBuffer(engine::CameraEvent::BeforeLighting, _buffer);
}

void BloomEngine::OnRenderImage(RenderTexture* src, RenderTexture* dst) {
    SetupMaterial();
    // Without the material the image is passed on unchanged.
    if (!_material || !src) {
        Graphics::Blit(src, dst);
        return;
    }
    _material->SetFloat("_Radius", Radius);
    _material->SetFloat("_Step", Step);
    // A quarter of each side: 1920 x 1080 becomes 480 x 270, a sixteenth of the pixels for passes
    // 0 and 1.
    RenderTexture* a = RenderTexture::GetTemporary(src->width / 4, src->height / 4, 0);
    RenderTexture* b = RenderTexture::GetTemporary(src->width / 4, src->height / 4, 0);
    // dst is written twice, first from the source here and last from b by pass 3, so the order of
    // these four matters.
    Graphics::Blit(src, dst, _material.get(), 2);
    Graphics::Blit(src, a, _material.get(), 0);
    Graphics::Blit(a, b, _material.get(), 1);
    Graphics::Blit(b, dst, _material.get(), 3);
    RenderTexture::ReleaseTemporary(a);
    RenderTexture::ReleaseTemporary(b);
}

void BloomEngine::Reflect(engine::TypeBuilder<BloomEngine>& t) {
    t.field("Radius", &BloomEngine::Radius).field("Step", &BloomEngine::Step);
}

}  // namespace lamplight
