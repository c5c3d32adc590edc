#pragma once

// Orientation tests shared by the ear clipper's parts, and the attribute
// its hot functions carry (internal).

// Inlines every call made in the function: the ear loop and the hole
// joining call many small helpers for every node, which the compiler keeps
// out of line on its own (they are members, visible outside the file).
#if defined(__GNUC__)
#define TRIVEX_INLINE_CALLS __attribute__((flatten))
#else
#define TRIVEX_INLINE_CALLS
#endif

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
