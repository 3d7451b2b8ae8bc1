#include "engine/render/VirtualCamera.h"

#include <algorithm>
#include <cmath>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/TargetGroup.h"

namespace engine {

Vec3 SmoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float deltaTime, float maxSpeed) {
    if (deltaTime <= 0) return current;
    smoothTime = std::max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Polynomial fit of exp(-x), accurate over the range of frame lengths.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const Vec3 goal = target;
    Vec3 change = current - target;
    const float maxChange = maxSpeed * smoothTime;
    if (float len = change.length(); len > maxChange) change = change * (maxChange / len);
    target = current - change;
    const Vec3 temp = (velocity + change * omega) * deltaTime;
    velocity = (velocity - temp * omega) * decay;
    Vec3 out = target + (change + temp) * decay;
    if (Dot(goal - current, out - goal) > 0) {
        out = goal;
        velocity = {};
    }
    return out;
}

Vec3 VirtualCamera::FramingPosition(const Bounds& box, const Camera& cam) const {
    const Quat rot = gameObject().rotation();
    const Quat inv = rot.inverse();
    const float tanV = std::tan(cam.fieldOfView * 0.5f * kDeg2Rad);
    const float tanH = tanV * cam.aspect();
    const Vec3 m{margin, margin, margin};
    const Vec3 lo = box.min - m, hi = box.max + m, c = box.center();
    // With the camera at c - forward * d, a corner at local offset q sits at depth q.z + d;
    // it is inside the view when |q.x| <= (q.z + d) tanH and |q.y| <= (q.z + d) tanV.
    float d = 0;
    for (int i = 0; i < 8; ++i) {
        Vec3 corner{(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z};
        Vec3 q = inv * (corner - c);
        d = std::max(d, std::fabs(q.x) / tanH - q.z);
        d = std::max(d, std::fabs(q.y) / tanV - q.z);
        d = std::max(d, cam.nearClip - q.z);
    }
    return c - (rot * Vec3{0, 0, 1}) * d;
}

void VirtualCamera::LateUpdate() {
    Camera* cam = camera ? camera.get() : world().mainCamera();
    if (!Present(cam) || !Present(follow)) return;
    auto box = follow->BoundingBox();
    if (!box) return;
    GameObject& target = cam->gameObject();
    target.SetRotation(gameObject().rotation());
    Vec3 goal = FramingPosition(*box, *cam);
    if (!placed_ || damping <= 0 || world().reduceMotion) {
        target.SetPosition(goal);
        velocity = {};
        placed_ = true;
        return;
    }
    target.SetPosition(SmoothDamp(target.position(), goal, velocity, damping, world().time.deltaTime));
}

void VirtualCamera::Reflect(TypeBuilder<VirtualCamera>& t) {
    t.field("follow", &VirtualCamera::follow)
        .field("camera", &VirtualCamera::camera)
        .field("margin", &VirtualCamera::margin)
        .field("damping", &VirtualCamera::damping);
}

}  // namespace engine
