#pragma once

#include "plan2d/PlanGeometry.h"

#include <cmath>

namespace HOUSE3D {

/// A plan coordinate rounded half away from zero to a whole plan unit.
inline float roundPlanUnit(float v)
{
    return v >= 0 ? std::trunc(v + 0.5f) : std::trunc(v - 0.5f);
}

inline PlanPoint roundPlanPoint(PlanPoint p)
{
    return {roundPlanUnit(p.x), roundPlanUnit(p.y)};
}

} // namespace HOUSE3D
