#pragma once
// A set of seven colours a level is drawn in; authored in the scene.
#include "engine/core/Math.h"
#include "engine/core/Registry.h"

namespace lamplight {

struct ColorPalette {
    engine::Color mainColor;
    engine::Color backgroundColor;
    engine::Color uiMain;
    engine::Color uiOutlineGlow;
    engine::Color completedGlowCol;
    engine::Color colorBall;
    engine::Color basePushableColor;
    bool operator==(const ColorPalette&) const = default;
    static void Reflect(engine::RecordBuilder<ColorPalette>& r);
};

}  // namespace lamplight
