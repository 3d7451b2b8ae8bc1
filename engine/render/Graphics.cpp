/*
 * Keeps the current-backend pointer, the pool of temporary targets and the tables for shaders and
 * property names. Static calls on RenderTexture and Graphics go to whichever backend is current,
 * or to a null one that still pools descriptors but creates no device resources. All of this state
 * is unlocked, so calls must not overlap across threads.
 */
#include "engine/render/Graphics.h"

#include <map>

namespace engine {

namespace {

// Hands out target descriptors and draws nothing: used outside a frame and headless.
class NullBackend final : public RenderBackend {
public:
    void SetRenderTarget(RenderTexture*) override {}
    void Clear(bool, bool, Color) override {}
    void DrawRenderer(const MeshRenderer&, const Material&, int, int) override {}
    void SetGlobalTexture(int, RenderTexture*) override {}
    void Blit(RenderTexture*, RenderTexture*, const Material*, int) override {}
    void DrawScene(World&, const Camera&, int, int) override {}
    void DrawUI(World&) override {}
};

// Built on first use, so it does not depend on the initialisation order of other globals.
NullBackend& Null() {
    static NullBackend b;
    return b;
}
RenderBackend* gCurrent = nullptr;

struct PropertyIds {
    std::map<std::string, int> ids;
    std::vector<std::string> names;
};
PropertyIds& Props() {
    static PropertyIds p;
    return p;
}

}  // namespace

// Reuses a free target only when size, depth and filter all match: a free 960x540 target with
// depth 24 does not serve a request for depth 0. A reused target is not cleared, so it may hold
// its earlier picture. The pool owns targets through unique_ptr, so returned pointers survive the
// vector's growth.
RenderTexture* RenderBackend::AcquireTemporary(int w, int h, int depth, FilterMode filter) {
    w = w < 1 ? 1 : w;
    h = h < 1 ? 1 : h;
    for (auto& rt : pool_)
        if (!rt->inUse && rt->width == w && rt->height == h && rt->depth == depth && rt->filter == filter) {
            rt->inUse = true;
            return rt.get();
        }
    auto rt = std::make_unique<RenderTexture>();
    rt->width = w;
    rt->height = h;
    rt->depth = depth;
    rt->filter = filter;
    rt->inUse = true;
    // The size, depth and filter must be filled in first, since the backend gets only this
    // descriptor to build from.
    CreateTarget(*rt);
    pool_.push_back(std::move(rt));
    return pool_.back().get();
}

// Only marks the target free; it stays allocated for the next match. Null is accepted, so callers
// can pass the screen.
void RenderBackend::ReleaseTemporary(RenderTexture* rt) {
    if (rt) rt->inUse = false;
}

RenderTexture* RenderTexture::GetTemporary(int width, int height, int depth, FilterMode filter) {
    return Graphics::Current().AcquireTemporary(width, height, depth, filter);
}

void RenderTexture::ReleaseTemporary(RenderTexture* rt) { Graphics::Current().ReleaseTemporary(rt); }

const Shader* Shader::Find(const std::string& name) {
    static const Shader shaders[] = {
        {"Custom/Lit", 1},   {"Custom/Unlit", 1},  {"Custom/Emission", 1},
        {"Custom/Bloom", 4}, {"Custom/Sprite", 1}, {"Custom/Font", 1},
    };
    for (auto& s : shaders)
        if (s.name == name) return &s;
    return nullptr;
}

// Ids count up from 0 in order of first request, and each equals the name's index in names. Both
// tables must grow together, or PropertyName would return the wrong string.
int Shader::PropertyToID(const std::string& name) {
    auto& p = Props();
    auto it = p.ids.find(name);
    if (it != p.ids.end()) return it->second;
    int id = int(p.names.size());
    p.ids.emplace(name, id);
    p.names.push_back(name);
    return id;
}

const std::string& Shader::PropertyName(int id) {
    static const std::string none;
    auto& p = Props();
    return id >= 0 && size_t(id) < p.names.size() ? p.names[size_t(id)] : none;
}

void Graphics::Blit(RenderTexture* src, RenderTexture* dst, const Material* mat, int pass) {
    Current().Blit(src, dst, mat, pass);
}

RenderBackend& Graphics::Current() { return gCurrent ? *gCurrent : Null(); }

void Graphics::SetCurrent(RenderBackend* b) { gCurrent = b; }

}  // namespace engine
