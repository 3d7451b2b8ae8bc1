/*
 * Scales a pixel drag to screen fractions through the main camera, or by the screen size when
 * there is none.
 */
#include "player/Swipe.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/render/Camera.h"

namespace lamplight {

engine::Vec2 SwipeInViewport(const engine::World& world, engine::Vec2 d) {
    if (const engine::Camera* cam = world.mainCamera()) return cam->ScreenToViewportPoint(d);
    // The lower bound of 1 prevents a division by zero.
    return {d.x / float(std::max(1, world.screenWidth)), d.y / float(std::max(1, world.screenHeight))};
}

}  // namespace lamplight
