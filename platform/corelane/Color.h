#pragma once

#include "platform/corelane/Vector3.h"

namespace yake {
namespace math {

// An RGBA colour, each channel nominally in [0, 1].
class Color
{
public:
    Real r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(Real ar, Real ag, Real ab, Real aa = 1) : r(ar), g(ag), b(ab), a(aa) {}

    constexpr bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    constexpr bool operator!=(const Color& o) const { return !(*this == o); }
};

} // namespace math
} // namespace yake
