/*
 * Turns the held walk keys into one camera step. W and the up arrow move forward, S and down move
 * back, and A/D and left/right move sideways; only W raises the speed.
 */
#include "app/WalkStep.h"

#include "input/VirtualKeys.h"

const int WalkStep::kKeys[8] = {'W', 'S', 'A', 'D', vk::UP, vk::DOWN, vk::LEFT, vk::RIGHT};

bool WalkStep::compute(const std::function<bool(int)>& isDown, double factor, double& dx, double& dz)
{
    // The up arrow moves forward at the normal speed; only W uses kFastSpeed.
    const double speed = (isDown('W') ? kFastSpeed : kSpeed) * factor;
    const bool forward = isDown('W') || isDown(vk::UP);
    const bool back = isDown('S') || isDown(vk::DOWN);
    const bool left = isDown('A') || isDown(vk::LEFT);
    const bool right = isDown('D') || isDown(vk::RIGHT);
    dx = 0;
    dz = 0;
    // Opposite keys cancel rather than return false. Forward and back give dz = -speed + speed = 0
    // and still return true.
    if (!forward && !back && !left && !right)
        return false;
    if (forward)
        dz = -speed;
    if (back)
        dz += speed;
    if (left)
        dx = -speed;
    if (right)
        dx += speed;
    // Diagonal moves are halved. W+D with factor 1 gives dx = 2.1666665 and dz = -2.1666665, then
    // ±1.08333325.
    if (dx != 0 && dz != 0) {
        dx /= 2;
        dz /= 2;
    }
    return true;
}
