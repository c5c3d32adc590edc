/*
 * Tests one message against an InputFilter's criteria in a fixed order and builds common filters.
 * The kind, wheel, move, click class, double-click and release checks come first, then the held
 * buttons and the held keys, each optionally with an exact count.
 */
#include "input/InputFilter.h"

namespace {

bool kindHolds(int requirement, int kind)
{
    switch (requirement) {
    case InputFilter::REQUIRE_BUTTON_DOWN: return kind == IInputMsg::BUTTON_DOWN;
    case InputFilter::REQUIRE_BUTTON_UP: return kind == IInputMsg::BUTTON_UP;
    case InputFilter::REQUIRE_DOUBLE_CLICK: return kind == IInputMsg::DOUBLE_CLICK;
    case InputFilter::REQUIRE_KEY_DOWN: return kind == IInputMsg::KEY_DOWN;
    // Any other requirement, including the default 0, tests nothing.
    default: return true;
    }
}

bool clickHolds(int clickClass, const IInputMsg& m)
{
    switch (clickClass) {
    case -1: return true;
    case InputFilter::LEFT_CLICK: return isLeftClick(m);
    case InputFilter::MIDDLE_PRESS: return m.kind == IInputMsg::BUTTON_DOWN && m.button == 1 && m.travel <= 0;
    case InputFilter::RIGHT_CLICK: return isRightClickWithin(m, InputFilter::RIGHT_CLICK_TRAVEL);
    // Unlike an unknown kind requirement, an unknown click class rejects every message.
    default: return false;
    }
}

} // namespace

InputFilter InputFilter::make(bool exactCounts, int key, int button, bool moveOnly)
{
    InputFilter f;
    f.exactCounts = exactCounts;
    if (key != -1) {
        f.requiredKeys.push_back(key);
        f.kindRequirement = REQUIRE_KEY_DOWN;
    }
    if (button != -1) {
        f.requiredButtons.push_back(button);
        f.kindRequirement = REQUIRE_BUTTON_DOWN;
    }
    if (moveOnly) {
        f.moveOnly = true;
        // A move message is never a key or button down, so moveOnly drops that requirement:
        // make(false, vk::CONTROL, 0, true) matches a mouse move with Ctrl and the left button
        // held.
        f.kindRequirement = 0;
    }
    return f;
}

bool InputFilter::matches(const IInputMsg& m) const
{
    if (!kindHolds(kindRequirement, m.kind))
        return false;
    if (wheelOnly && m.kind != IInputMsg::WHEEL)
        return false;
    if (moveOnly && m.kind != IInputMsg::MOUSE_MOVE)
        return false;
    if (!clickHolds(clickClass, m))
        return false;
    if (doubleClickButton != -1 && !(m.kind == IInputMsg::DOUBLE_CLICK && m.button == doubleClickButton))
        return false;
    if (releasedButton != -1 && !(m.kind == IInputMsg::BUTTON_UP && m.button == releasedButton))
        return false;
    // With exactCounts, requiring button 0 rejects a message holding buttons {0, 2}; without it,
    // extra held buttons are allowed.
    if (exactCounts && static_cast<int>(requiredButtons.size()) != m.buttonCount)
        return false;
    for (int b : requiredButtons)
        if (!m.hasButton(b))
            return false;
    if (exactCounts && static_cast<int>(requiredKeys.size()) != m.keyCount)
        return false;
    for (int k : requiredKeys)
        if (!m.hasKey(k))
            return false;
    return true;
}

bool isLeftClick(const IInputMsg& m)
{
    return m.kind == IInputMsg::BUTTON_UP && m.button == 0 && m.travel <= 0;
}

bool isRightClickWithin(const IInputMsg& m, int limit)
{
    // Travel is inclusive: with limit 3, travel 3 passes and travel 4 fails.
    return m.kind == IInputMsg::BUTTON_UP && m.button == 2 && m.travel <= limit;
}
