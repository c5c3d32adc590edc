#pragma once

// How far a plan's numbers may go, in plan units (62.5 a metre). The plan
// file's reader and the plan dialogs refuse anything beyond these, so that
// the house built from a plan never meets a value its arithmetic cannot
// hold. They are far beyond any house: a wall end 16 km from the origin, a
// wall 160 m high.
namespace PlanLimits {

/// Largest |x| or |y| of a wall end or an opening's centre (the scene's
/// world bound, so a house built from the plan lies inside the world).
constexpr float kMaxCoordinate = 1e6f;
/// Largest |dx| or |dy| of an opening's direction, which the plan keeps as
/// long as a wall's span at most.
constexpr float kMaxDirection = 2 * kMaxCoordinate;
/// Thickness, heights, widths, depth and sill lie in 0 to this.
constexpr float kMaxLength = 1e4f;
/// Most walls, and most windows and most doors, in one plan.
constexpr int kMaxWalls = 10000;
constexpr int kMaxOpenings = 10000;

/// Whether v is a number (not NaN) within lo..hi, bounds included.
constexpr bool within(float v, float lo, float hi)
{
    return v >= lo && v <= hi;
}

} // namespace PlanLimits
