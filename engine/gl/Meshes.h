#pragma once
// Meshes made in code, by name. Sizes (local units, y up):
//   "Tile"     rounded block 0.92 x 0.45 x 0.92, top face at y = 0.2 (a ball of diameter
//              0.62 at height 0.5 rests on it)
//   "Lamp"     faceted bulb on a foot, radius 0.3, standing on a tile's top: y = 0.2 to 0.95
//   "LampBase" a flat round plinth, radius 0.3, 0.08 high, centred
//   "Ball", "Sphere"  sphere of diameter 1 (the ball has a faint band to show it rolling)
//   "Cube"     unit cube; "Quad" unit square in the xy plane facing -z; "Plane" unit square in xz
//   "Cylinder" diameter 1, height 1, centred; "Figure" a small standing figure, 0.75 tall
// Unknown names give the cube.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"

namespace engine::gl {

struct MeshVertex {
    Vec3 pos;
    Vec3 normal;
    float tint = 1;  // multiplies the material colour (bands, shading details)
};

struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;
};

MeshData BuildMesh(std::string_view name);
// Names BuildMesh knows.
bool IsKnownMesh(std::string_view name);

}  // namespace engine::gl
