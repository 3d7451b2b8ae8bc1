#pragma once
// Swipes on the player piece and on transformers are measured the same way.
#include "engine/core/Math.h"

namespace engine {
class World;
}

namespace lamplight {

// A pointer movement in pixels as a fraction of the screen (x across, y up), the unit the
// swipe thresholds are given in. Goes through the main camera when there is one.
engine::Vec2 SwipeInViewport(const engine::World& world, engine::Vec2 pixels);

}  // namespace lamplight
