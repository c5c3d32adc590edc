/*
 * Keeps one down flag per virtual-key code in a fixed array; press, release and isDown ignore
 * codes outside 0..255, so isDown reports those as up.
 */
#include "input/HeldKeys.h"

#include "input/VirtualKeys.h"

HeldKeys& HeldKeys::instance()
{
    static HeldKeys keys;
    return keys;
}

void HeldKeys::press(int code)
{
    if (vk::isKeyCode(code))
        down_[code] = true;
}

void HeldKeys::release(int code)
{
    if (vk::isKeyCode(code))
        down_[code] = false;
}

void HeldKeys::clear()
{
    down_.fill(false);
}

bool HeldKeys::isDown(int code) const
{
    return vk::isKeyCode(code) && down_[code];
}
