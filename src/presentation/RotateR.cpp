/*
 * Adds to a stored copy of the starting angles by elapsed time, so speed doesn't depend on frame
 * rate.
 */
#include "presentation/RotateR.h"

#include "engine/core/World.h"

namespace lamplight {

void RotateR::Start() { angle = gameObject().eulerAngles(); }

void RotateR::Update() {
    if (world().reduceMotion) return;
    angle.y += kDegreesPerSecond * world().time.deltaTime;
    gameObject().SetEulerAngles(angle);
}

}  // namespace lamplight
