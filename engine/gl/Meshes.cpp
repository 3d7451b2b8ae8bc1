/*
 * Generates the engine's built-in meshes as vertex and index lists. BuildMesh picks shape builders
 * by name; each appends to the same MeshData through AddVert and AddTri, so several can be
 * combined into one mesh, as the cylinder and the figure are. Vertices must exist with their
 * normals before a triangle uses them, because AddTri reads the normals to settle the winding.
 * Indices are 16 bits wide, which limits a mesh to 65536 vertices.
 */
#include "engine/gl/Meshes.h"

#include <array>
#include <cmath>

namespace engine::gl {

namespace {

void AddTri(MeshData& m, uint16_t a, uint16_t b, uint16_t c) {
    // Winding follows the outward normal (cross product along it); the renderer culls by it.
    Vec3 pa = m.vertices[a].pos, pb = m.vertices[b].pos, pc = m.vertices[c].pos;
    // The sum of the three normals stands for the outward side, so callers may pass corners in
    // either order.
    Vec3 n = m.vertices[a].normal + m.vertices[b].normal + m.vertices[c].normal;
    if (Dot(Cross(pb - pa, pc - pa), n) < 0) std::swap(b, c);
    m.indices.insert(m.indices.end(), {a, b, c});
}

// Returns the new vertex's index for use in AddTri. Vertices are not shared or looked up, so equal
// positions with different normals stay separate and keep hard edges.
uint16_t AddVert(MeshData& m, Vec3 p, Vec3 n, float tint = 1) {
    m.vertices.push_back({p, n.normalized(), tint});
    return uint16_t(m.vertices.size() - 1);
}

// A box with rounded edges: a grid on each face, dense near the edges, pushed onto the
// rounded surface around the inner box.
void RoundedBox(MeshData& m, Vec3 half, float r, Vec3 centre, int k = 3) {
    // Gives 2 * (k + 1) ascending grid lines: k + 1 across the lower rounded edge, k + 1 across
    // the upper, and one wide gap between. For h = 0.46, r = 0.09, k = 3 the lower ones are about
    // -0.46, -0.448, -0.415 and -0.37.
    auto axisValues = [&](float h) {
        std::vector<float> v;
        float inner = h - r;
        for (int i = 0; i <= k; ++i) v.push_back(-inner - r * std::cos(0.5f * kPi * float(i) / float(k)));
        for (int i = 0; i <= k; ++i) v.push_back(inner + r * std::sin(0.5f * kPi * float(i) / float(k)));
        return v;
    };
    std::array<std::vector<float>, 3> vals = {axisValues(half.x), axisValues(half.y), axisValues(half.z)};
    Vec3 inner{half.x - r, half.y - r, half.z - r};
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            // The two axes spanning this face, taken cyclically: axis 1 gives u = 2 and v = 0.
            int u = (axis + 1) % 3, v = (axis + 2) % 3;
            auto& us = vals[size_t(u)];
            auto& vs = vals[size_t(v)];
            // Faces do not share vertices, so the indices of each one count from its own base. A
            // tile has 6 * 8 * 8 = 384 vertices.
            uint16_t base = uint16_t(m.vertices.size());
            for (float fv : vs)
                for (float fu : us) {
                    float p[3];
                    p[axis] = sign * half[axis];
                    p[u] = fu;
                    p[v] = fv;
                    Vec3 q{p[0], p[1], p[2]};
                    // The nearest point of the inner box. The direction from it to the grid point
                    // is the normal, and stepping r along it lands exactly on the rounded surface;
                    // in the flat middle only the face's own axis differs.
                    Vec3 c{std::clamp(q.x, -inner.x, inner.x), std::clamp(q.y, -inner.y, inner.y),
                           std::clamp(q.z, -inner.z, inner.z)};
                    Vec3 d = q - c;
                    Vec3 n = d.length() > 1e-6f ? d.normalized() : Vec3{};
                    // With a radius near zero the grid point meets the inner box and has no
                    // direction, so the face's axis serves as normal.
                    if (n.length() < 0.5f) n[axis] = float(sign);
                    Vec3 pos = c + n * r;
                    // Slightly darker sides than top, for a crisper read of the block.
                    float tint = n.y > 0.7f ? 1.0f : 0.9f;
                    AddVert(m, pos + centre, n, tint);
                }
            int nu = int(us.size()), nv = int(vs.size());
            for (int j = 0; j + 1 < nv; ++j)
                for (int i = 0; i + 1 < nu; ++i) {
                    uint16_t a = uint16_t(base + j * nu + i), b = uint16_t(a + 1), c = uint16_t(a + nu),
                             d = uint16_t(c + 1);
                    AddTri(m, a, b, d);
                    AddTri(m, a, d, c);
                }
        }
}

// Every ring has segments + 1 vertices, the last at the same place as the first, so that the row
// stride is segments + 1. With 16 rings and 24 segments that makes 17 * 25 = 425 vertices.
void Sphere(MeshData& m, float radius, Vec3 centre, int rings, int segments, bool band) {
    uint16_t base = uint16_t(m.vertices.size());
    for (int j = 0; j <= rings; ++j) {
        float th = kPi * float(j) / float(rings);
        for (int i = 0; i <= segments; ++i) {
            float ph = 2 * kPi * float(i) / float(segments);
            Vec3 n{std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
            float tint = band && std::fabs(n.z) < 0.2f ? 1.18f : 1.0f;
            AddVert(m, centre + n * radius, n, tint);
        }
    }
    for (int j = 0; j < rings; ++j)
        for (int i = 0; i < segments; ++i) {
            uint16_t a = uint16_t(base + j * (segments + 1) + i), b = uint16_t(a + 1);
            uint16_t c = uint16_t(a + segments + 1), d = uint16_t(c + 1);
            // In the first row a and b are both the pole, and in the last row c and d are, so the
            // triangle that would have no area is left out there.
            if (j > 0) AddTri(m, a, b, d);
            if (j + 1 < rings) AddTri(m, a, d, c);
        }
}

// A surface of revolution from (radius, y) profile points; faceted when flat.
void Lathe(MeshData& m, const std::vector<Vec2>& profile, int segments, bool flat, Vec3 centre = {}) {
    for (size_t p = 0; p + 1 < profile.size(); ++p) {
        Vec2 a = profile[p], b = profile[p + 1];
        for (int i = 0; i < segments; ++i) {
            float p0 = 2 * kPi * float(i) / float(segments), p1 = 2 * kPi * float(i + 1) / float(segments);
            Vec3 v00{a.x * std::cos(p0), a.y, a.x * std::sin(p0)}, v01{a.x * std::cos(p1), a.y, a.x * std::sin(p1)};
            Vec3 v10{b.x * std::cos(p0), b.y, b.x * std::sin(p0)}, v11{b.x * std::cos(p1), b.y, b.x * std::sin(p1)};
            float dr = b.x - a.x, dy = b.y - a.y;
            // Perpendicular to the profile segment, turned to its right in the (radius, y) plane.
            // Profiles must therefore run from bottom to top along the outside: a rising wall with
            // dr = 0, dy = 1 gets (cos, 0, sin), pointing away from the axis, and a base running
            // outwards gets a normal pointing down.
            auto normalAt = [&](float ph) { return Vec3{dy * std::cos(ph), -dr, dy * std::sin(ph)}.normalized(); };
            float mid = 0.5f * (p0 + p1);
            // Flat gives the whole facet its mid-angle normal; otherwise each side takes the
            // normal at its own angle. Even then the creases between profile segments stay hard,
            // since each segment adds its own vertices.
            Vec3 n0 = flat ? normalAt(mid) : normalAt(p0), n1 = flat ? normalAt(mid) : normalAt(p1);
            // Two equal profile points span no surface and give no normal, so nothing is added for
            // them.
            if (Vec3{dy, -dr, 0}.length() < 1e-6f) continue;
            uint16_t i00 = AddVert(m, v00 + centre, n0), i01 = AddVert(m, v01 + centre, n1);
            uint16_t i10 = AddVert(m, v10 + centre, n0), i11 = AddVert(m, v11 + centre, n1);
            // Where the profile starts on the axis, i00 and i01 coincide and only the second
            // triangle is needed; where it ends there, i10 and i11 coincide and the first is
            // enough.
            if (a.x > 1e-5f) AddTri(m, i00, i01, i11);
            if (b.x > 1e-5f || a.x <= 1e-5f) AddTri(m, i00, i11, i10);
        }
    }
}

// A fan around a centre vertex, all with the one normal given. The same angle order serves for top
// and bottom discs because AddTri turns the triangles to match the normal.
void Disc(MeshData& m, float radius, float y, Vec3 normal, int segments, Vec3 centre = {}) {
    uint16_t c = AddVert(m, centre + Vec3{0, y, 0}, normal);
    for (int i = 0; i < segments; ++i) {
        float p0 = 2 * kPi * float(i) / float(segments), p1 = 2 * kPi * float(i + 1) / float(segments);
        uint16_t a = AddVert(m, centre + Vec3{radius * std::cos(p0), y, radius * std::sin(p0)}, normal);
        uint16_t b = AddVert(m, centre + Vec3{radius * std::cos(p1), y, radius * std::sin(p1)}, normal);
        AddTri(m, c, a, b);
    }
}

// o is the centre and u and v are half edges, so lengths of 0.5 give a unit square.
void Quad(MeshData& m, Vec3 o, Vec3 u, Vec3 v, Vec3 n) {
    uint16_t a = AddVert(m, o - u - v, n), b = AddVert(m, o + u - v, n), c = AddVert(m, o + u + v, n),
             d = AddVert(m, o - u + v, n);
    AddTri(m, a, b, c);
    AddTri(m, a, c, d);
}

}  // namespace

// Must be kept in step with BuildMesh by hand. "Cube" is listed here but has no branch there: it
// is reached through the fallback.
bool IsKnownMesh(std::string_view n) {
    for (auto k : {"Tile", "Lamp", "LampBase", "Ball", "Sphere", "Cube", "Quad", "Plane", "Cylinder", "Figure"})
        if (n == k) return true;
    return false;
}

MeshData BuildMesh(std::string_view name) {
    MeshData m;
    if (name == "Tile") {
        // The centre is lowered by 0.025, which puts the top at -0.025 + 0.225 = 0.2 and the
        // bottom at -0.25.
        RoundedBox(m, {0.46f, 0.225f, 0.46f}, 0.09f, {0, 0.2f - 0.225f, 0});
    } else if (name == "Lamp") {
        // A faceted crystal bulb; the facets show its spin.
        Lathe(
            m,
            {{0.0f, -0.32f}, {0.14f, -0.3f}, {0.27f, -0.16f}, {0.3f, 0.0f}, {0.22f, 0.2f}, {0.1f, 0.3f}, {0.0f, 0.33f}},
            8, true);
    } else if (name == "LampBase") {
        // The foot's sole floats a hair above its tile's top, so the two never fight in depth.
        Lathe(m,
              {{0.0f, -0.344f},
               {0.26f, -0.344f},
               {0.26f, -0.3f},
               {0.12f, -0.26f},
               {0.08f, 0.0f},
               {0.08f, 0.05f},
               {0.17f, 0.09f},
               {0.17f, 0.13f},
               {0.0f, 0.13f}},
              20, false);
    } else if (name == "Ball") {
        Sphere(m, 0.5f, {}, 16, 24, true);
    } else if (name == "Sphere") {
        Sphere(m, 0.5f, {}, 16, 24, false);
    } else if (name == "Quad") {
        Quad(m, {}, {0.5f, 0, 0}, {0, 0.5f, 0}, {0, 0, -1});
    } else if (name == "Plane") {
        Quad(m, {}, {0.5f, 0, 0}, {0, 0, 0.5f}, {0, 1, 0});
    } else if (name == "Cylinder") {
        // The profile is only the wall; the discs close its ends and bring their own rim vertices,
        // which keeps the rim sharp.
        Lathe(m, {{0.5f, -0.5f}, {0.5f, 0.5f}}, 24, false);
        Disc(m, 0.5f, 0.5f, {0, 1, 0}, 24);
        Disc(m, 0.5f, -0.5f, {0, -1, 0}, 24);
    } else if (name == "Figure") {
        Lathe(m, {{0.0f, 0.0f}, {0.2f, 0.0f}, {0.2f, 0.05f}, {0.16f, 0.4f}, {0.08f, 0.48f}, {0.0f, 0.48f}}, 16, false);
        // The head spans y = 0.46 to 0.74, so it dips into the body's top at 0.48 and leaves no
        // gap.
        Sphere(m, 0.14f, {0, 0.6f, 0}, 10, 16, false);
    } else {
        // The tiny radius and k = 1 make the edges look sharp while using the same builder.
        RoundedBox(m, {0.5f, 0.5f, 0.5f}, 0.0001f, {}, 1);
    }
    return m;
}

}  // namespace engine::gl
