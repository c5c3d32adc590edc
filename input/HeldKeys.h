#pragma once

#include "input/VirtualKeys.h"

#include <array>

// Which keys are down right now, by virtual-key code: fed by the
// application's key press and release events and cleared when the
// application loses focus (releases it does not see cannot leave keys stuck).
// UI thread only.
class HeldKeys
{
public:
    // The process-wide tracker.
    static HeldKeys& instance();

    void press(int code);
    void release(int code);
    void clear();
    bool isDown(int code) const;

private:
    std::array<bool, vk::KEY_CODES> down_{};
};
