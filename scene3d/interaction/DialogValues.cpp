/*
 * Turns the model dialogs' raw values into the angles, checks and units the 3D commands use; a
 * non-finite angle becomes 0.
 */
#include "scene3d/interaction/DialogValues.h"

#include <algorithm>
#include <cmath>

namespace interaction {

namespace {

// Example: 2 metres are 125 scene units.
constexpr float kUnitsPerMetre = 62.5f;

float clampAngle(float a)
{
    return std::clamp(a, -kAngleLimit, kAngleLimit);
}

} // namespace

float horizontalRotateValue(float angle)
{
    if (!std::isfinite(angle))
        return 0;
    return -clampAngle(angle);
}

VerticalRotateValues verticalRotateValues(float up, float down)
{
    VerticalRotateValues v;
    v.up = std::isfinite(up) ? clampAngle(-up) : 0.0f;
    v.down = std::isfinite(down) ? clampAngle(down) : 0.0f;
    return v;
}

float verticalRotateAngle(const VerticalRotateValues& values)
{
    // Example: up 0 and down 30 give 30; up -20 gives -20 whatever down is.
    return values.up != 0 ? values.up : values.down;
}

bool rotateAngleApplies(float angle)
{
    // This rejects out-of-range angles rather than clamping them: 400 is ignored, not cut to 365;
    // NaN fails every comparison.
    return angle != 0 && angle >= -kAngleLimit && angle <= kAngleLimit;
}

bool scaleApplies(float scale)
{
    return std::isfinite(scale) && scale > 0;
}

float metresToUnits(float metres)
{
    return metres * kUnitsPerMetre;
}

float unitsToMetres(float units)
{
    return units / kUnitsPerMetre;
}

} // namespace interaction
