#pragma once

#include "platform/corelane/Vector3.h"

namespace yake {
namespace math {

// A position in space, kept apart from Vector3 where a caller means a place, not a direction.
class Point3
{
public:
    Real x = 0, y = 0, z = 0;

    constexpr Point3() = default;
    constexpr Point3(Real ax, Real ay, Real az) : x(ax), y(ay), z(az) {}
    explicit constexpr Point3(const Vector3& v) : x(v.x), y(v.y), z(v.z) {}

    constexpr Vector3 asVector() const { return {x, y, z}; }
    constexpr Point3 operator+(const Vector3& d) const { return {x + d.x, y + d.y, z + d.z}; }
    constexpr Vector3 operator-(const Point3& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr bool operator==(const Point3& o) const { return x == o.x && y == o.y && z == o.z; }
    constexpr bool operator!=(const Point3& o) const { return !(*this == o); }
};

} // namespace math
} // namespace yake
