/*
 * Linear searches over the first keyCount or buttonCount entries; entries past the count are
 * ignored.
 */
#include "input/IInputMsg.h"

#include <algorithm>

bool IInputMsg::hasKey(int code) const
{
    return std::find(keys, keys + keyCount, code) != keys + keyCount;
}

bool IInputMsg::hasButton(int b) const
{
    return std::find(buttons, buttons + buttonCount, b) != buttons + buttonCount;
}
