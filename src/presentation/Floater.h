#pragma once
// Idle decor motion: bobs along world axes and rocks about local axes around the pose the
// object had when the component was enabled, all channels driven by one sine of game time.
#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace lamplight {

class Floater : public engine::Component {
public:
    engine::Vec3 startingPos{};  // rest position (world)
    engine::Vec3 startingRot{};  // rest rotation angles (local)
    float rand = 0;              // phase offset in radians, a whole number 0..99

    void OnEnable() override { Init(); }
    void Update() override;
    // Takes the current pose as the rest pose and draws a new phase.
    void Init();
    // The bobbing amplitude per world axis (world units).
    engine::Vec3 positionLimit() const { return positionLimits; }

    static void Reflect(engine::TypeBuilder<Floater>& t);

private:
    engine::Vec3 rotationLimit{};   // rocking amplitude per local axis, degrees
    engine::Vec3 positionLimits{};  // bobbing amplitude per world axis, world units
};

}  // namespace lamplight
