#pragma once

#include "house3d/Vec3.h"

#include <cstdint>
#include <vector>

namespace HOUSE3D {

/// One house mesh as it goes to the engine: four vertex streams (position,
/// normal, texture coordinates of set 0 and of set 1), 32-bit indices of
/// whole triangles, and the bounds.
struct MeshGeometry {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uv0; ///< the texture, rewritten on every texture change
    std::vector<Vec2> uv1; ///< the light map
    std::vector<std::uint32_t> indices;
    Vec3 minCorner;
    Vec3 maxCorner;
    float radius = 0.0f; ///< bounding-sphere radius, half the box diagonal
};

} // namespace HOUSE3D
