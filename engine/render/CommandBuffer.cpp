/*
 * Replays recorded commands in order on a backend. Commands name their targets by id, and
 * CommandTargets maps each id to the texture acquired for it, so a target must be requested before
 * a command uses it; until then its id resolves to null.
 */
#include "engine/render/CommandBuffer.h"

#include "engine/render/MeshRenderer.h"

namespace engine {

RenderTexture* CommandTargets::find(int id) const {
    for (auto& [i, rt] : allocated)
        if (i == id) return rt;
    return nullptr;
}

void ExecuteCommandBuffer(const CommandBuffer& buf, RenderBackend& backend, int camW, int camH,
                          CommandTargets& targets) {
    for (auto& cmd : buf.commands()) {
        if (auto* g = std::get_if<CommandBuffer::GetTemporaryRTCmd>(&cmd)) {
            // An id already present keeps its texture and size, even when an earlier buffer run
            // with the same targets acquired it.
            if (targets.find(g->id)) continue;
            int w = g->width < 0 ? camW : g->width, h = g->height < 0 ? camH : g->height;
            targets.allocated.emplace_back(g->id, backend.AcquireTemporary(w, h, g->depth, g->filter));
        } else if (auto* s = std::get_if<CommandBuffer::SetRenderTargetCmd>(&cmd)) {
            backend.SetRenderTarget(targets.find(s->id));
        } else if (auto* c = std::get_if<CommandBuffer::ClearRenderTargetCmd>(&cmd)) {
            backend.Clear(c->depth, c->color, c->c);
        } else if (auto* d = std::get_if<CommandBuffer::DrawRendererCmd>(&cmd)) {
            // The lock keeps the renderer alive through the draw; gone, destroyed or inactive ones
            // are skipped, as are draws without a material.
            auto r = d->renderer.lock();
            if (!r || r->destroyed() || !d->material || !r->isActiveAndEnabled()) continue;
            backend.DrawRenderer(*r, *d->material, d->submesh, d->pass);
        } else if (auto* t = std::get_if<CommandBuffer::SetGlobalTextureCmd>(&cmd)) {
            backend.SetGlobalTexture(t->nameId, targets.find(t->id));
        }
    }
}

}  // namespace engine
