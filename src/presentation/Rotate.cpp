/*
 * At 60 frames a second the turn comes to 90 degrees a second; reduced motion stops it.
 */
#include "presentation/Rotate.h"

#include "engine/core/World.h"

namespace lamplight {

void Rotate::Update() {
    if (world().reduceMotion) return;
    gameObject().RotateLocal({0, 0, 1}, kDegreesPerFrame);
}

}  // namespace lamplight
