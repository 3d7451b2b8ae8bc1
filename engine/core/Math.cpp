/*
 * Builds rotations as quaternions, combines and applies them, and reads them back as angles.
 * Callers pass and receive degrees; the trigonometry works in radians. Euler and eulerAngles share
 * one axis order, so a change to either must be matched in the other.
 */
#include "engine/core/Math.h"

namespace engine {

Quat Quat::AngleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.normalized();
    float h = degrees * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::Euler(Vec3 d) {
    Quat qx = AngleAxis(d.x, {1, 0, 0});
    Quat qy = AngleAxis(d.y, {0, 1, 0});
    Quat qz = AngleAxis(d.z, {0, 0, 1});
    // The rightmost factor acts first: a vector turns about z, then x, then y.
    return qy * qx * qz;
}

Quat Quat::operator*(const Quat& o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

// Rotates without building a matrix; the result is a pure rotation only for a unit quaternion.
Vec3 Quat::operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = Cross(u, v) * 2.0f;
    return v + t * w + Cross(u, t);
}

Quat Quat::normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l < 1e-12f) return {};
    return {x / l, y / l, z / l, w / l};
}

static float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    // A tiny negative such as -0.000001 plus 360 rounds to 360 exactly, which must become 0.
    if (a >= 360.0f) a -= 360.0f;
    // Tidy values that are a rounding error away from a whole degree.
    float r = std::round(a);
    if (std::fabs(a - r) < 1e-4f) a = r == 360.0f ? 0.0f : r;
    return a;
}

Vec3 Quat::eulerAngles() const {
    // Rotation matrix of q = qy * qx * qz, read back as (x, y, z) angles.
    Quat q = normalized();
    float m12 = 2 * (q.y * q.z - q.w * q.x);  // row 1, column 2
    // Rounding can push the sine just past 1, where asin would return NaN.
    float sx = std::clamp(-m12, -1.0f, 1.0f);
    float ax = std::asin(sx);
    float ay, az;
    if (std::fabs(sx) < 0.99999f) {
        float m02 = 2 * (q.x * q.z + q.w * q.y);
        float m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
        float m10 = 2 * (q.x * q.y + q.w * q.z);
        float m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
        ay = std::atan2(m02, m22);
        az = std::atan2(m10, m11);
    } else {
        float m01 = 2 * (q.x * q.y - q.w * q.z);
        float m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
        // With x at 90 degrees, y and z turn about the same axis: (90, 30, 50) reads back as (90,
        // 0, 20).
        ay = 0;  // gimbal lock: fold the turn into z
        az = std::atan2(-m01, m00);
    }
    return {Wrap360(ax * kRad2Deg), Wrap360(ay * kRad2Deg), Wrap360(az * kRad2Deg)};
}

Quat Lerp(const Quat& a, const Quat& b, float f) {
    f = Clamp01(f);
    float dot = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // A quaternion and its negative are the same rotation, so b is flipped when it lies on the far
    // side.
    float s = dot < 0 ? -1.0f : 1.0f;  // take the short way round
    Quat r{a.x + (b.x * s - a.x) * f, a.y + (b.y * s - a.y) * f, a.z + (b.z * s - a.z) * f, a.w + (b.w * s - a.w) * f};
    return r.normalized();
}

float Angle(const Quat& a, const Quat& b) {
    const Quat r = a.normalized().inverse() * b.normalized();
    const float v = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z);
    // The absolute value picks the shorter turn, so the result lies between 0 and 180.
    return 2.0f * std::atan2(v, std::fabs(r.w)) * kRad2Deg;
}

}  // namespace engine
