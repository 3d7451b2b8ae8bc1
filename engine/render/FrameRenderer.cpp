/*
 * Renders one frame through a backend that is made current on entry and reset on both exits, so
 * calls through Graphics reach it only in between. The settings decide the scene's size and
 * whether command lists and effects run. The rest hangs on where the scene goes: a pooled target,
 * the screen directly, or screenView_, which stands for the screen. Targets the renderer acquires
 * go back to the pool before the UI is drawn.
 */
#include "engine/render/FrameRenderer.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace engine {

FrameSettings SettingsForQuality(const World& w) {
    FrameSettings s;
    if (w.qualityLevelCount > 1 && w.qualityLevel <= 0) {
        s.imageEffects = false;
        s.renderScale = 0.75f;
    }
    return s;
}

void FrameRenderer::Render(World& w, RenderBackend& b, const FrameSettings& s) {
    Graphics::SetCurrent(&b);
    Camera* cam = w.mainCamera();
    if (!cam) {
        b.SetRenderTarget(nullptr);
        b.Clear(true, true, Color::Black());
        b.DrawUI(w);
        Graphics::SetCurrent(nullptr);
        return;
    }
    const int sw = std::max(1, w.screenWidth), sh = std::max(1, w.screenHeight);
    const float scale = std::clamp(s.renderScale, 0.25f, 1.0f);
    // At scale 0.75 a 1280x720 screen gives a 960x540 scene. The outer max keeps a tiny screen
    // from truncating to a zero-sized target.
    const int tw = std::max(1, int(float(sw) * scale)), th = std::max(1, int(float(sh) * scale));

    // Slots fill in component order; enabled effects beyond the fourth are skipped.
    std::array<ImageEffect*, 4> effects{};
    size_t effectCount = 0;
    if (s.imageEffects)
        for (auto& c : cam->gameObject().components())
            if (auto* e = dynamic_cast<ImageEffect*>(c.get());
                e && c->isActiveAndEnabled() && effectCount < effects.size())
                effects[effectCount++] = e;

    targets_.allocated.clear();
    if (s.imageEffects)
        for (auto& buf : cam->commandBuffers(CameraEvent::BeforeLighting))
            if (buf) ExecuteCommandBuffer(*buf, b, tw, th, targets_);

    const bool scaled = tw != sw || th != sh;
    // A backend whose screen takes the scene draws it there (or into its own multisampled
    // stand-in for the screen, resolved by the blit that follows): no off-screen copy.
    const bool inPlace = !scaled && b.ScreenTakesScene();
    screenView_.width = tw;
    screenView_.height = th;
    screenView_.isScreen = true;
    // Null means drawing straight to the screen with no copy afterwards. In place, src is non-null
    // even without effects, so the plain blit below still runs.
    RenderTexture* src = inPlace      ? &screenView_
        : (effectCount > 0 || scaled) ? b.AcquireTemporary(tw, th, 24, FilterMode::Bilinear)
                                      : nullptr;
    b.SetRenderTarget(src);
    b.Clear(true, true, cam->clearColor);
    b.DrawScene(w, *cam, tw, th);

    if (effectCount > 0) {
        RenderTexture* cur = src;
        for (size_t i = 0; i < effectCount; ++i) {
            const bool last = i + 1 == effectCount;
            // In place, every effect reads and writes the screen.
            RenderTexture* dst =
                last || inPlace ? (inPlace ? src : nullptr) : b.AcquireTemporary(tw, th, 0, FilterMode::Bilinear);
            effects[i]->OnRenderImage(cur, inPlace ? nullptr : dst);
            // With three effects off screen the chain is src, A, B, screen; A is released once the
            // second effect has read it. src is kept for the release after the loop, and in place
            // cur stays src, so nothing is released here.
            if (cur != src) b.ReleaseTemporary(cur);
            cur = dst;
        }
    } else if (src) {
        b.Blit(src, nullptr, nullptr, -1);
    }
    // screenView_ is a member, not a pooled target, so it must not be handed back.
    if (!inPlace) b.ReleaseTemporary(src);
    for (auto& [id, rt] : targets_.allocated) b.ReleaseTemporary(rt);
    targets_.allocated.clear();

    b.SetRenderTarget(nullptr);
    b.DrawUI(w);
    Graphics::SetCurrent(nullptr);
}

}  // namespace engine
