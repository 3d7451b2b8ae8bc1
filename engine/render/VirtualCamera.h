#pragma once
// A camera rig that keeps a target group's box in view. The rig's own rotation is the
// viewing angle; each LateUpdate it places the camera's object on the line through the
// box centre at the distance where the box (plus a margin) fits the view rectangle both ways
// (the whole screen by default; the part the interface leaves free when it is set).
#include <array>
#include <limits>

#include "engine/core/Object.h"
#include "engine/core/Registry.h"

namespace engine {

class Camera;
class TargetGroup;
struct Bounds;

// Critically damped spring smoothing toward target; velocity is carried between calls.
// The speed is limited to maxSpeed; the result never overshoots the target.
Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime,
                float maxSpeed = std::numeric_limits<float>::infinity());

class VirtualCamera : public Component {
public:
    Ref<TargetGroup> follow;
    Ref<Camera> camera;    // the camera whose object is placed; the main camera when unset
    float margin = 0.5f;   // world units kept clear around the box on every side
    float damping = 0.4f;  // smoothing time in seconds; 0 jumps straight to the framing
    // The screen rectangle the box is framed in, fractions of the screen from the bottom left.
    Vec2 viewMin{0, 0}, viewMax{1, 1};
    float raise = 0;  // world units the box is extended upward (figures standing on a flat group)
    Vec3 velocity{};

    void LateUpdate() override;
    // Where the camera's object goes to frame box at the rig's rotation, for camera cam.
    Vec3 FramingPosition(const Bounds& box, const Camera& cam) const;

    static void Reflect(TypeBuilder<VirtualCamera>& t);

private:
    bool placed_ = false;  // the first framing is a jump, later ones are smoothed
    // The last framing, by everything it reads (the rig's world rotation, the lens, the screen's
    // aspect, the view rectangle, margin, raise and box), compared bit for bit: a board at rest
    // is framed once, not searched for again every frame.
    static constexpr size_t kFramingKey = 19;
    mutable bool framed_ = false;
    mutable std::array<float, kFramingKey> framingKey_{};
    mutable Vec3 framing_{};
};

}  // namespace engine
