#pragma once
// Meshes made in code, by name. Sizes (local units, y up):
//   "Tile"     rounded block 0.92 x 0.45 x 0.92, top face at y = 0.2 (a ball of diameter
//              0.62 at height 0.5 rests on it)
//   "Lamp"     faceted bulb of radius 0.3 centred on its origin (a lamp stands one unit above its tile)
//   "LampBase" the stand under the bulb, from y = -0.35 (the tile's top when the stand sits 0.55
//              above the tile) to 0.13
//   "Ball", "Sphere"  sphere of diameter 1 (the ball has a light band to show it rolling)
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
