/*
 * Records rendering calls as a flat list of operations in call order. DummyRenderer hooks the
 * world's render callback, which runs the frame logic against this backend with the current
 * settings, so changes to them apply from the next frame.
 */
#include "engine/render/DummyRenderer.h"

#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"

namespace engine {

void RecordingBackend::Clear(bool depth, bool color, Color c) {
    Op op{Op::Clear};
    op.depth = depth;
    op.color = color;
    op.c = c;
    ops.push_back(op);
}

void RecordingBackend::DrawRenderer(const MeshRenderer& r, const Material& m, int, int pass) {
    Op op{Op::Draw};
    op.pass = pass;
    op.name = r.gameObject().name;
    op.c = m.GetColor("_BloomColor");
    ops.push_back(op);
}

void RecordingBackend::SetGlobalTexture(int nameId, RenderTexture* rt) {
    Op op{Op::SetGlobal, nullptr, rt};
    op.name = Shader::PropertyName(nameId);
    ops.push_back(op);
}

void RecordingBackend::Blit(RenderTexture* src, RenderTexture* dst, const Material* m, int pass) {
    Op op{Op::Blit, src, dst, pass};
    if (m) op.name = m->shader;
    ops.push_back(op);
}

DummyRenderer::DummyRenderer(World& w, FrameSettings s) : settings(s), world_(w) {
    // The callback holds this object's address, so the object must stay in place, and the world
    // must outlive it because the destructor clears the hook.
    world_.render = [this](World& wr) {
        frame_.Render(wr, backend, settings);
        return true;
    };
}

DummyRenderer::~DummyRenderer() { world_.render = nullptr; }

}  // namespace engine
