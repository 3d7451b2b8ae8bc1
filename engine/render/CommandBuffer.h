#pragma once
// A recorded list of draw commands that a camera replays every frame at a fixed point.
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "engine/render/Graphics.h"

namespace engine {

class Material;
class MeshRenderer;

class CommandBuffer {
public:
    struct GetTemporaryRTCmd {
        int id;
        int width, height, depth;
        FilterMode filter;
    };
    struct SetRenderTargetCmd {
        int id;
    };
    struct ClearRenderTargetCmd {
        bool depth, color;
        Color c;
    };
    struct DrawRendererCmd {
        std::weak_ptr<MeshRenderer> renderer;
        Ref<Material> material;
        int submesh, pass;
    };
    struct SetGlobalTextureCmd {
        int nameId;
        int id;
    };
    using Command =
        std::variant<GetTemporaryRTCmd, SetRenderTargetCmd, ClearRenderTargetCmd, DrawRendererCmd, SetGlobalTextureCmd>;

    std::string name;

    // Width or height -1 means the camera's pixel size.
    void GetTemporaryRT(int id, int width, int height, int depth = 0, FilterMode filter = FilterMode::Point) {
        commands_.push_back(GetTemporaryRTCmd{id, width, height, depth, filter});
    }
    void SetRenderTarget(int id) { commands_.push_back(SetRenderTargetCmd{id}); }
    void ClearRenderTarget(bool depth, bool color, Color c) {
        commands_.push_back(ClearRenderTargetCmd{depth, color, c});
    }
    // The buffer keeps the material alive; the renderer is followed weakly and skipped once gone.
    void DrawRenderer(const Ref<MeshRenderer>& r, Ref<Material> m, int submesh = 0, int pass = -1) {
        commands_.push_back(DrawRendererCmd{r, std::move(m), submesh, pass});
    }
    void SetGlobalTexture(int nameId, int id) { commands_.push_back(SetGlobalTextureCmd{nameId, id}); }
    void Clear() { commands_.clear(); }
    void Reserve(size_t commands) { commands_.reserve(commands); }
    // Drops the commands and the materials they hold.
    void Release() {
        commands_.clear();
        commands_.shrink_to_fit();
    }
    const std::vector<Command>& commands() const { return commands_; }

private:
    std::vector<Command> commands_;
};

// Runs a command list on a backend. Temporary targets it allocates are listed in
// `allocated` (id, target) so the caller can release them after the camera's frame.
struct CommandTargets {
    std::vector<std::pair<int, RenderTexture*>> allocated;
    RenderTexture* find(int id) const;
};
void ExecuteCommandBuffer(const CommandBuffer& buf, RenderBackend& backend, int camW, int camH,
                          CommandTargets& targets);

}  // namespace engine
