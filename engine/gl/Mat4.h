/*
 * Builds and applies 4x4 float matrices for placing objects and for the camera. TRS composes one
 * object's placement, ViewProjection combines a projection with the inverse of the camera's
 * placement, and operator* applies its right-hand factor first. All of them index m as col * 4 +
 * row, so a translation sits in m[12] to m[14].
 */
#pragma once
// Column-major 4x4 matrices for the renderer (the layout GL expects).
#include "engine/core/Math.h"

namespace engine::gl {

struct Mat4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }

    static Mat4 TRS(Vec3 t, Quat r, Vec3 s) {
        Mat4 o;
        // Each column is a basis axis scaled, then rotated, so scale acts before rotation. The
        // bottom row keeps its 0, 0, 0, 1 from the initializer.
        Vec3 cx = r * Vec3{s.x, 0, 0}, cy = r * Vec3{0, s.y, 0}, cz = r * Vec3{0, 0, s.z};
        o.m[0] = cx.x;
        o.m[1] = cx.y;
        o.m[2] = cx.z;
        o.m[4] = cy.x;
        o.m[5] = cy.y;
        o.m[6] = cy.z;
        o.m[8] = cz.x;
        o.m[9] = cz.y;
        o.m[10] = cz.z;
        o.m[12] = t.x;
        o.m[13] = t.y;
        o.m[14] = t.z;
        return o;
    }
    Mat4 operator*(const Mat4& b) const {
        Mat4 o;
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += at(r, k) * b.at(k, c);
                o.at(r, c) = s;
            }
        return o;
    }
    // Takes p with w = 1 and does not divide by the resulting w, so it suits affine matrices such
    // as those from TRS.
    Vec3 point(Vec3 p) const {
        return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
    }
    Vec3 column(int c) const { return {m[c * 4], m[c * 4 + 1], m[c * 4 + 2]}; }
};

// View-projection of a camera at pos with rotation rot looking along its +z, matching
// Camera::WorldToScreenPoint: x_ndc = x / (z tan(fov/2) aspect), y_ndc = y / (z tan(fov/2)).
inline Mat4 ViewProjection(Vec3 pos, Quat rot, float fovDeg, float aspect, float n, float f) {
    float t = std::tan(fovDeg * 0.5f * kDeg2Rad);
    Mat4 p;
    p.m[0] = 1.0f / (t * aspect);
    p.m[5] = 1.0f / t;
    // Depth z = n lands on -1 and z = f on +1 after the divide. With n = 1 and f = 3 this is 2 and
    // m[14] is -3: z = 1 gives -1 / 1, z = 3 gives 3 / 3.
    p.m[10] = (f + n) / (f - n);
    // Clip w becomes view z, positive in front because the camera looks along +z. The identity's 1
    // in m[15] has to be cleared for that.
    p.m[11] = 1;
    p.m[14] = -2 * f * n / (f - n);
    p.m[15] = 0;
    Quat inv = rot.inverse();
    Vec3 ax = inv * Vec3{1, 0, 0}, ay = inv * Vec3{0, 1, 0}, az = inv * Vec3{0, 0, 1};
    Mat4 v;
    v.m[0] = ax.x;
    v.m[1] = ax.y;
    v.m[2] = ax.z;
    v.m[4] = ay.x;
    v.m[5] = ay.y;
    v.m[6] = ay.z;
    v.m[8] = az.x;
    v.m[9] = az.y;
    v.m[10] = az.z;
    // The inverse of "rotate, then move by pos" is inv * x - inv * pos, so the offset must be
    // rotated before it is negated.
    Vec3 tp = inv * pos;
    v.m[12] = -tp.x;
    v.m[13] = -tp.y;
    v.m[14] = -tp.z;
    return p * v;
}

}  // namespace engine::gl
