#pragma once

#include "platform/corelane/Vector3.h"

namespace yake {
namespace math {

// A half-line: origin and unit direction.
struct Ray
{
    Vector3 origin;
    Vector3 direction = Vector3::UNIT_Z * Real(-1);

    Vector3 getPoint(Real t) const { return origin + direction * t; }
};

} // namespace math
} // namespace yake
