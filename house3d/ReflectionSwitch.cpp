/*
 * Turns a requested strength and the stored on/off state into one rule for all floors.
 */
#include "house3d/ReflectionSwitch.h"

#include <cmath>

namespace HOUSE3D {

FloorReflectionRule ReflectionSwitch::setFactor(float x, bool setUp, bool hasHouse)
{
    if (!setUp)
        return FloorReflectionRule::None;
    // Not a number counts as off.
    const float clamped = !(x > 0.0f) ? 0.0f : (x >= 1.0f ? 1.0f : x);
    // A repeated call with the same clamped value returns None.
    if (clamped == factor_)
        return FloorReflectionRule::None;
    factor_ = clamped;
    if (!hasHouse)
        return FloorReflectionRule::None;
    const bool on = factor_ > 0.0f;
    FloorReflectionRule rule = FloorReflectionRule::None;
    // Example: active at 0.5, setFactor(0) gives Detach and leaves active_ false; a later
    // setFactor(0.3) gives Attach.
    if (active_ && on)
        rule = FloorReflectionRule::Retune;
    else if (!active_ && on)
        rule = FloorReflectionRule::Attach;
    else if (active_ && !on)
        rule = FloorReflectionRule::Detach;
    active_ = on;
    return rule;
}

FloorReflectionRule ReflectionSwitch::forTextureChange(bool textureEmpty, bool unitBlank)
{
    if (textureEmpty)
        return FloorReflectionRule::Detach;
    return unitBlank ? FloorReflectionRule::Attach : FloorReflectionRule::Retune;
}

} // namespace HOUSE3D
