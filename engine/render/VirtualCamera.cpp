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
    const float aspect = cam.aspect();
    const std::array<float, kFramingKey> key{
        rot.x,     rot.y,  rot.z, rot.w,     cam.fieldOfView, aspect,    cam.nearClip, viewMin.x, viewMin.y, viewMax.x,
        viewMax.y, margin, raise, box.min.x, box.min.y,       box.min.z, box.max.x,    box.max.y, box.max.z};
    if (framed_ && SameBits(framingKey_, key)) return framing_;
    const Quat inv = rot.inverse();
    const float tan[2] = {std::tan(cam.fieldOfView * 0.5f * kDeg2Rad) * aspect,
                          std::tan(cam.fieldOfView * 0.5f * kDeg2Rad)};
    // The view rectangle in normalised device coordinates, per axis; a degenerate one is the screen.
    float lo[2] = {2 * viewMin.x - 1, 2 * viewMin.y - 1}, hi[2] = {2 * viewMax.x - 1, 2 * viewMax.y - 1};
    for (int a = 0; a < 2; ++a)
        if (!(hi[a] - lo[a] > 0.01f) || lo[a] < -1 || hi[a] > 1) lo[a] = -1, hi[a] = 1;
    const Vec3 m{margin, margin, margin};
    const Vec3 bmin = box.min - m, bmax = box.max + m + Vec3{0, std::max(0.0f, raise), 0};
    const Vec3 c = (bmin + bmax) * 0.5f;
    Vec3 q[8];
    float dMin = 0;
    for (int i = 0; i < 8; ++i) {
        q[i] = inv * (Vec3{(i & 1) ? bmax.x : bmin.x, (i & 2) ? bmax.y : bmin.y, (i & 4) ? bmax.z : bmin.z} - c);
        dMin = std::max(dMin, cam.nearClip - q[i].z);
    }
    // The camera sits at c + rot * (s.x, s.y, -d). A corner q is in view on an axis when
    // lo (q.z + d) tan <= q.axis - s.axis <= hi (q.z + d) tan; an offset s fits all corners
    // when the largest lower bound stays under the smallest upper one. That gap widens as
    // d grows, so the closest distance is found by bisection and s is the gap's middle.
    auto offsets = [&](float d, float out[2]) {
        bool fits = true;
        for (int a = 0; a < 2; ++a) {
            float from = -1e30f, to = 1e30f;
            for (const Vec3& p : q) {
                float v = a == 0 ? p.x : p.y, depth = (p.z + d) * tan[a];
                from = std::max(from, v - hi[a] * depth);
                to = std::min(to, v - lo[a] * depth);
            }
            fits = fits && from <= to;
            out[a] = (from + to) * 0.5f;
        }
        return fits;
    };
    float s[2] = {0, 0};
    float near = dMin, far = std::max(1.0f, dMin * 2);
    while (!offsets(far, s) && far < 1e6f) far *= 2;
    for (int i = 0; i < 40 && far - near > 1e-5f * far; ++i) {
        float mid = (near + far) * 0.5f;
        (offsets(mid, s) ? far : near) = mid;
    }
    offsets(far, s);
    framing_ = c + rot * Vec3{s[0], s[1], -far};
    framingKey_ = key;
    framed_ = true;
    return framing_;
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
        .field("damping", &VirtualCamera::damping)
        .field("viewMin", &VirtualCamera::viewMin)
        .field("viewMax", &VirtualCamera::viewMax)
        .field("raise", &VirtualCamera::raise);
}

}  // namespace engine
