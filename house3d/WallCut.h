#pragma once

#include "house3d/CMesh.h"
#include "house3d/CSurfaceMesh.h"
#include "house3d/Vec3.h"

#include <map>
#include <optional>
#include <vector>

namespace HOUSE3D {

/// The geometry of cutting a background-wall panel out of a wall face: the
/// dragged rectangle clipped to the face, less the face's doors and windows,
/// in the face's frame (u along the face, v the height).
namespace WallCut {

/// An axis-aligned rectangle in the face frame.
struct Rect {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

/// How two segments P1P2 and P3P4 meet: 0 not at all (or at other end
/// points), 1 a proper crossing, 2 P1 inside P3P4, 3 P1 and P3 the same
/// point (within 0.1), 4 P3 inside P1P2, 5 collinear and overlapping with
/// each start inside the other.
int classifySegments(const Vec2& p1, const Vec2& p2, const Vec2& p3, const Vec2& p4);

/// What remains of the rectilinear polygon `subject` once `cut` is taken
/// away: zero or more polygons, each without repeated or collinear points,
/// counter-clockwise (v up) when `ccw`, else clockwise. Parts that meet at
/// a single point stay apart.
std::vector<std::vector<Vec2>> subtract(const std::vector<Vec2>& subject, const Rect& cut, bool ccw);

/// A panel ready for the face: its outline (polygons of loops) and its
/// minimum and maximum corners.
struct Panel {
    PanelOutline outline;
    Vec3 minCorner;
    Vec3 maxCorner;
};

/// Cuts the rectangle spanned by corners c1 and c2 (points in the face's
/// plane) out of a face described by its opening corners (key 0 the whole
/// face, then its openings), its normal and whether it runs along z.
/// Nothing when the rectangle misses the face, has no area once clipped,
/// or lies wholly inside one opening.
std::optional<Panel> cutFace(const std::map<int, CornerBox>& openingCorners, const Vec3& faceNormal, bool alongZ,
                             const Vec3& c1, const Vec3& c2);

} // namespace WallCut

} // namespace HOUSE3D
