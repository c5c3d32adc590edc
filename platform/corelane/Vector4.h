#pragma once

#include "platform/corelane/Vector3.h"

namespace yake {
namespace math {

// Four numbers read together (a light's range and its three attenuation factors).
class Vector4
{
public:
    Real x = 0, y = 0, z = 0, w = 0;

    constexpr Vector4() = default;
    constexpr Vector4(Real ax, Real ay, Real az, Real aw) : x(ax), y(ay), z(az), w(aw) {}

    constexpr bool operator==(const Vector4& o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
    constexpr bool operator!=(const Vector4& o) const { return !(*this == o); }
};

} // namespace math
} // namespace yake
