/*
 * Poses the object afresh each frame as an offset from a stored rest pose, so errors don't build
 * up. DecorAnchor rewrites startingPos as the layout changes, and the swing carries on around it.
 */
#include "presentation/Floater.h"

#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/World.h"

namespace lamplight {

void Floater::Init() {
    startingPos = gameObject().position();
    startingRot = gameObject().localEulerAngles();
    rand = float(engine::Random::Range(0, 100));
}

void Floater::Update() {
    // With reduced motion the decor rests at its rest pose.
    if (world().reduceMotion) {
        gameObject().SetLocalEulerAngles(startingRot);
        gameObject().SetPosition(startingPos);
        return;
    }
    // The phase lets pieces sharing the same clock swing out of step; at s = 0 the object passes
    // through its rest pose.
    const float s = float(std::sin(world().time.timeSinceLevelLoad() + double(rand)));
    gameObject().SetLocalEulerAngles(startingRot + rotationLimit * s);
    gameObject().SetPosition(startingPos + positionLimits * s);
}

void Floater::Reflect(engine::TypeBuilder<Floater>& t) {
    t.field("rotationLimit", &Floater::rotationLimit).field("positionLimits", &Floater::positionLimits);
    t.op("Init", &Floater::Init);
}

}  // namespace lamplight
