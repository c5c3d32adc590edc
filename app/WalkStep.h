#pragma once

#include <functional>

// One step of the roam walk: the camera move for the walk keys held and the
// time factor (elapsed microseconds / 15000).
struct WalkStep
{
    static constexpr double kSpeed = 1.3;
    static constexpr double kFastSpeed = 2.1666665; // while W is held
    // The walk keys (virtual-key codes).
    static const int kKeys[8];

    // Fills dx (sideways) and dz (forward is negative) from the keys that
    // `isDown` reports (virtual-key codes); false when no walk key is held.
    static bool compute(const std::function<bool(int)>& isDown, double factor, double& dx, double& dz);
};
