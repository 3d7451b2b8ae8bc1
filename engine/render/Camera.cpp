/*
 * Converts between world points, screen pixels and rays, and tests rays against boxes. Projection
 * gathers pose, lens and screen size once, and Project applies them to each point;
 * ScreenPointToRay runs the same mapping backwards. Both use the cached tangent, so they agree on
 * the lens. A ray from there can go straight into BoxCollider::Raycast.
 */
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/core/World.h"
#include "engine/render/CommandBuffer.h"

namespace engine {

float Camera::aspect() const {
    auto& w = world();
    return w.screenHeight > 0 ? float(w.screenWidth) / float(w.screenHeight) : 1.0f;
}

Vec2 Camera::ScreenToViewportPoint(Vec2 p) const {
    auto& w = world();
    return {w.screenWidth > 0 ? p.x / float(w.screenWidth) : 0.0f,
            w.screenHeight > 0 ? p.y / float(w.screenHeight) : 0.0f};
}

float Camera::tanHalf() const {
    // Compared bit for bit: the same field of view gives the very same tangent.
    if (!SameBits(std::array<float, 1>{tanFov_}, std::array<float, 1>{fieldOfView}) || tanHalf_ == 0) {
        tanFov_ = fieldOfView;
        tanHalf_ = std::tan(fieldOfView * 0.5f * kDeg2Rad);
    }
    return tanHalf_;
}

ScreenProjection Camera::Projection() const {
    auto& go = gameObject();
    auto& w = world();
    return {go.position(), go.rotation().inverse(), tanHalf(), aspect(), float(w.screenWidth), float(w.screenHeight)};
}

Vec3 ScreenProjection::Project(Vec3 p) const {
    Vec3 local = toView * (p - eye);
    // At or behind the eye the division would blow up or mirror the point, so x and y are -1 and z
    // tells why.
    if (local.z <= 1e-6f) return {-1, -1, local.z};
    float ndcY = local.y / (local.z * tanHalf);
    float ndcX = local.x / (local.z * tanHalf * aspect);
    // With tanHalf 1, aspect 2 and a 200x100 screen, local (1, 0.5, 1) gives 0.5 on both axes and
    // lands on pixel (150, 75).
    return {(ndcX * 0.5f + 0.5f) * width, (ndcY * 0.5f + 0.5f) * height, local.z};
}

void Camera::ScreenPointToRay(Vec2 p, Vec3& origin, Vec3& dir) const {
    auto& w = world();
    float t = tanHalf();
    float nx = w.screenWidth > 0 ? (p.x / float(w.screenWidth)) * 2 - 1 : 0;
    float ny = w.screenHeight > 0 ? (p.y / float(w.screenHeight)) * 2 - 1 : 0;
    // The point on the plane at depth 1 that projects to this pixel; it is normalised only after
    // rotation.
    Vec3 local{nx * t * aspect(), ny * t, 1};
    origin = gameObject().position();
    dir = (gameObject().rotation() * local).normalized();
}

void Camera::AddCommandBuffer(CameraEvent, const Ref<CommandBuffer>& buf) {
    if (buf) beforeLighting_.push_back(buf);
}

void Camera::RemoveCommandBuffer(CameraEvent, const Ref<CommandBuffer>& buf) { std::erase(beforeLighting_, buf); }

void Camera::Reflect(TypeBuilder<Camera>& t) {
    t.field("fieldOfView", &Camera::fieldOfView)
        .field("nearClip", &Camera::nearClip)
        .field("farClip", &Camera::farClip)
        .field("clearColor", &Camera::clearColor)
        .field("isMain", &Camera::isMain);
}

float BoxCollider::Raycast(Vec3 origin, Vec3 dir) const {
    // Slab test in the object's local frame (scale included).
    auto& go = gameObject();
    Quat inv = go.rotation().inverse();
    Vec3 s = go.lossyScale();
    auto toLocal = [&](Vec3 v) {
        Vec3 r = inv * v;
        return Vec3{r.x / s.x, r.y / s.y, r.z / s.z};
    };
    Vec3 o = toLocal(origin - go.position()) - center;
    // Deliberately not normalised, so t keeps world units: at scale 2, a unit box 5 units away has
    // o = -2.5 and d = 0.5, and is entered at t = 4.
    Vec3 d = toLocal(dir);
    float tmin = -1e30f, tmax = 1e30f;
    for (int i = 0; i < 3; ++i) {
        float h = size[i] * 0.5f;
        // Parallel to this pair of faces: the ray misses if it starts outside them, otherwise they
        // set no limit.
        if (std::fabs(d[i]) < 1e-9f) {
            if (o[i] < -h || o[i] > h) return -1;
            continue;
        }
        float t1 = (-h - o[i]) / d[i], t2 = (h - o[i]) / d[i];
        if (t1 > t2) std::swap(t1, t2);
        tmin = std::max(tmin, t1);
        tmax = std::min(tmax, t2);
        if (tmin > tmax) return -1;
    }
    // The whole box lies behind the origin. An origin inside the box gives a negative tmin and is
    // reported as distance 0.
    if (tmax < 0) return -1;
    return tmin >= 0 ? tmin : 0;
}

void BoxCollider::Reflect(TypeBuilder<BoxCollider>& t) {
    t.field("center", &BoxCollider::center).field("size", &BoxCollider::size);
}

}  // namespace engine
