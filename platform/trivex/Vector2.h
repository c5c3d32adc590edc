#pragma once

namespace Trivex {

/// A point of the plane, in double precision.
struct Vector2 {
    double x = 0.0;
    double y = 0.0;

    Vector2() = default;
    Vector2(double px, double py) : x(px), y(py) {}

    bool operator==(const Vector2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const Vector2& o) const { return !(*this == o); }
};

} // namespace Trivex
