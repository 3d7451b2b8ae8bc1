#pragma once
// The splash's lamp lights up: from the unlit look the page's loader also shows (so the
// hand-over from the loader is seamless) to lit, its glow growing, once, after a delay.
#include "engine/core/Object.h"
#include "engine/core/Registry.h"
#include "engine/ui/Widgets.h"

namespace lamplight {

class SplashLamp : public engine::Component {
public:
    engine::Ref<engine::Image> lamp;         // the bulb; its scene colour is the unlit one
    engine::Ref<engine::Image> glow;         // the halo behind it; its scene colour and size are the start
    engine::Color litColor{1, 1, 1, 1};      // the bulb once lit
    engine::Color litGlowColor{1, 1, 1, 1};  // the halo once lit
    engine::Vec2 litGlowSize{100, 100};      // the halo's size once lit (canvas units)
    float delay = 0.3f;                      // seconds after the splash shows
    float duration = 0.8f;                   // seconds the lighting takes

    void Start() override;
    void Update() override;
    static void Reflect(engine::TypeBuilder<SplashLamp>& t);

private:
    engine::Color unlit_{}, glowStart_{};
    engine::Vec2 glowSizeStart_{};
    bool done_ = false;
};

}  // namespace lamplight
