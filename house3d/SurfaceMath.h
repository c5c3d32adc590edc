#pragma once

#include "house3d/TextureTransform.h"
#include "house3d/Vec3.h"

#include <cstdint>
#include <vector>

namespace HOUSE3D {

/// Geometry shared by every house surface: normals, bounds and the two
/// texture-coordinate sets by orientation mode (0: U along x, V along y;
/// 1: U along x, V along z; 2: U along z, V along y).
namespace SurfaceMath {

/// num / den, or 0 when den is 0 (a zero extent or size gives coordinate 0).
float ratio(float num, float den);

/// The first 3 * (n / 3) indices, without the triangles that point past
/// the vertices.
std::vector<std::uint32_t> wholeTriangles(const std::vector<std::uint32_t>& indices, size_t vertexCount);

/// Unit vertex normals: each triangle's unit normal (p1 - p0) x (p2 - p1)
/// added to its corners; triangles without area add nothing. `faceNormal`
/// becomes the unit sum of the vertex normals.
std::vector<Vec3> vertexNormals(const std::vector<Vec3>& positions,
                                const std::vector<std::uint32_t>& indices, Vec3& faceNormal);

/// Component-wise bounds; unchanged when there are no positions.
void bounds(const std::vector<Vec3>& positions, Vec3& minCorner, Vec3& maxCorner);

/// Texture coordinates of set 0: s runs left to right as seen from the side
/// the normal points to, t top to bottom, both from -0.5 to 0.5; then the
/// rotation about the centre, the offset and the repeat.
Vec2 textureCoord(const Vec3& p, int mode, const Vec3& minCorner, const Vec3& maxCorner,
                  const Vec3& normal, const TextureTransform& t);

/// Light-map coordinates (set 1): the position across the box, 0 to 1.
Vec2 lightMapCoord(const Vec3& p, int mode, const Vec3& minCorner, const Vec3& maxCorner);

} // namespace SurfaceMath
} // namespace HOUSE3D
