/*
 * Fades the lamp and its halo from their scene look, recorded in Start, to the lit look, driven by
 * the time since the level loaded.
 */
#include "presentation/SplashLamp.h"

#include <algorithm>

#include "engine/core/World.h"

namespace lamplight {

void SplashLamp::Start() {
    if (lamp) unlit_ = lamp->color;
    if (glow) {
        glowStart_ = glow->color;
        if (auto rect = glow->gameObject().GetComponent<engine::UIRect>()) glowSizeStart_ = rect->sizeDelta;
    }
}

void SplashLamp::Update() {
    if (done_) return;
    // Negative until the delay has passed, hence the clamp. With the default delay and duration,
    // 0.7 s gives (0.7 - 0.3) / 0.8 = 0.5.
    const float t =
        std::clamp((float(world().time.timeSinceLevelLoad()) - delay) / std::max(duration, 1e-3f), 0.0f, 1.0f);
    // Eases in and out: 0.25 becomes about 0.16, while 0 and 1 stay put.
    const float s = t * t * (3 - 2 * t);
    if (engine::Present(lamp)) lamp->color = engine::Lerp(unlit_, litColor, s);
    if (engine::Present(glow)) {
        glow->color = engine::Lerp(glowStart_, litGlowColor, s);
        if (auto rect = glow->gameObject().GetComponent<engine::UIRect>())
            rect->sizeDelta = glowSizeStart_ + (litGlowSize - glowSizeStart_) * s;
    }
    // Set after the writes above, so the fully lit values are applied before updates stop.
    done_ = t >= 1;
}

void SplashLamp::Reflect(engine::TypeBuilder<SplashLamp>& t) {
    t.field("lamp", &SplashLamp::lamp)
        .field("glow", &SplashLamp::glow)
        .field("litColor", &SplashLamp::litColor)
        .field("litGlowColor", &SplashLamp::litGlowColor)
        .field("litGlowSize", &SplashLamp::litGlowSize)
        .field("delay", &SplashLamp::delay)
        .field("duration", &SplashLamp::duration);
}

}  // namespace lamplight
