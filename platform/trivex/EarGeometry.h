#pragma once

// Orientation tests shared by the ear clipper's parts (internal).

namespace Trivex {
namespace ear_geometry {

inline double cross(double ax, double ay, double bx, double by, double cx, double cy)
{
    return (bx - ax) * (cy - ay) - (by - ay) * (cx - ax);
}

// Inclusive test: p inside triangle (a, b, c) turning counter-clockwise, or on
// its border.
inline bool inTriangle(double ax, double ay, double bx, double by, double cx, double cy, double px,
                       double py)
{
    return cross(ax, ay, bx, by, px, py) >= 0 && cross(bx, by, cx, cy, px, py) >= 0
        && cross(cx, cy, ax, ay, px, py) >= 0;
}

} // namespace ear_geometry
} // namespace Trivex
