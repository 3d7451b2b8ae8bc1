#include "game/ColorPalette.h"

namespace lamplight {

void ColorPalette::Reflect(engine::RecordBuilder<ColorPalette>& r) {
    r.field("mainColor", &ColorPalette::mainColor)
        .field("backgroundColor", &ColorPalette::backgroundColor)
        .field("uiMain", &ColorPalette::uiMain)
        .field("uiOutlineGlow", &ColorPalette::uiOutlineGlow)
        .field("completedGlowCol", &ColorPalette::completedGlowCol)
        .field("colorBall", &ColorPalette::colorBall)
        .field("basePushableColor", &ColorPalette::basePushableColor);
}

}  // namespace lamplight
