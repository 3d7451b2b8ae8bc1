#pragma once
// The dummy renderer: runs the frame order without a device and records what it was asked.
#include <string>
#include <vector>

#include "engine/render/FrameRenderer.h"

namespace engine {

class RecordingBackend final : public RenderBackend {
public:
    struct Op {
        enum Kind { SetTarget, Clear, Draw, SetGlobal, Blit, Scene, UI } kind;
        const RenderTexture* src = nullptr;  // Blit source
        const RenderTexture* dst = nullptr;  // target (SetTarget, Blit, SetGlobal's texture); nullptr = screen
        int pass = -1;
        bool depth = false, color = false;
        Color c{};
        std::string name{};  // material shader, global texture name or renderer's object
    };
    std::vector<Op> ops;
    int frames = 0;
    bool screenHasDepth = false;  // acts as a screen that takes the scene directly

    void SetRenderTarget(RenderTexture* rt) override { ops.push_back({Op::SetTarget, nullptr, rt}); }
    void Clear(bool depth, bool color, Color c) override;
    void DrawRenderer(const MeshRenderer& r, const Material& m, int submesh, int pass) override;
    void SetGlobalTexture(int nameId, RenderTexture* rt) override;
    void Blit(RenderTexture* src, RenderTexture* dst, const Material* m, int pass) override;
    void DrawScene(World&, const Camera&, int, int) override { ops.push_back({Op::Scene}); }
    void DrawUI(World&) override {
        ops.push_back({Op::UI});
        ++frames;
    }
    bool ScreenTakesScene() const override { return screenHasDepth; }
    size_t poolSize() const { return pool_.size(); }
    const std::vector<std::unique_ptr<RenderTexture>>& pool() const { return pool_; }
};

// Installs the dummy renderer as the world's rendering hook.
class DummyRenderer {
public:
    explicit DummyRenderer(World& w, FrameSettings s = {});
    ~DummyRenderer();
    DummyRenderer(const DummyRenderer&) = delete;
    DummyRenderer& operator=(const DummyRenderer&) = delete;
    RecordingBackend backend;
    FrameSettings settings;

private:
    World& world_;
    FrameRenderer frame_;
};

}  // namespace engine
