/*
 * Keeps one process-wide table of held key codes in a function-local static, built on first use.
 * Codes outside 0 to 255 are dropped by press and release, and isDown reports them as not held.
 */
#include "app/HeldKeys.h"

namespace {

bool inRange(int code)
{
    return code >= 0 && code < 256;
}

} // namespace

HeldKeys& HeldKeys::instance()
{
    static HeldKeys keys;
    return keys;
}

void HeldKeys::press(int code)
{
    if (inRange(code))
        down_[code] = true;
}

void HeldKeys::release(int code)
{
    if (inRange(code))
        down_[code] = false;
}

void HeldKeys::clear()
{
    down_.fill(false);
}

bool HeldKeys::isDown(int code) const
{
    return inRange(code) && down_[code];
}
