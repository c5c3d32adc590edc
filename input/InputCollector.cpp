/*
 * Builds the one IInputMsg the collector keeps from each view event and hands it to the sink. Each
 * onX handler updates the held marks and the travel, sets the fields that its event carries and
 * calls deliver. deliver refreshes the key list, the button list and the travel before passing the
 * message on. Fields an event does not set keep their values from earlier events, such as x and y
 * for a wheel event.
 */
#include "input/InputCollector.h"

#include "input/InputSink.h"
#include "input/VirtualKeys.h"

#include <cstdlib>

namespace {

bool validButton(int button)
{
    return button >= 0 && button < 3;
}

} // namespace

InputCollector& InputCollector::instance()
{
    static InputCollector collector;
    return collector;
}

InputCollector::InputCollector(HeldKeys& heldKeys) : heldKeys_(heldKeys) {}

void InputCollector::onKeyDown(int key, int view)
{
    if (!vk::isKeyCode(key))
        return;
    keyTable_[key] = 1;
    message_.kind = IInputMsg::KEY_DOWN;
    message_.x = 0;
    message_.y = 0;
    message_.view = view;
    deliver();
}

void InputCollector::onKeyUp(int key)
{
    if (vk::isKeyCode(key))
        keyTable_[key] = 0;
}

void InputCollector::onButtonDown(int x, int y, int view, int button)
{
    if (!validButton(button))
        return;
    buttonFlags_[button] = 1;
    message_.kind = IInputMsg::BUTTON_DOWN;
    message_.button = button;
    message_.x = x;
    message_.y = y;
    message_.view = view;
    // Travel counts from this press, so every button-down message carries travel 0.
    travel_ = 0;
    lastX_ = x;
    lastY_ = y;
    deliver();
}

void InputCollector::onButtonUp(int x, int y, int view, int button)
{
    if (!validButton(button))
        return;
    buttonFlags_[button] = 0;
    // The last stretch counts before delivery: down at (10, 10) and up at (13, 11) gives travel 3
    // + 1 = 4.
    addTravel(x, y);
    message_.kind = IInputMsg::BUTTON_UP;
    message_.button = button;
    message_.x = x;
    message_.y = y;
    message_.view = view;
    deliver();
}

void InputCollector::onMouseMove(int flags, int y, int view, int x)
{
    // The comparison is exact: MK_LBUTTON | MK_SHIFT (5) leaves the left button's mark unchanged.
    if (flags == vk::MK_LBUTTON)
        buttonFlags_[0] = 1;
    else if (flags == 0)
        buttonFlags_[0] = 0;
    addTravel(x, y);
    message_.kind = IInputMsg::MOUSE_MOVE;
    message_.x = x;
    message_.y = y;
    message_.view = view;
    deliver();
}

void InputCollector::onDoubleClick(int x, int y, int button)
{
    if (!validButton(button))
        return;
    message_.kind = IInputMsg::DOUBLE_CLICK;
    message_.button = button;
    message_.view = IInputMsg::VIEW_3D;
    message_.x = x;
    message_.y = y;
    deliver();
}

void InputCollector::onMouseWheel(int delta, int view)
{
    message_.kind = IInputMsg::WHEEL;
    message_.wheelDelta = delta;
    message_.view = view;
    deliver();
}

void InputCollector::collectPressedKeys()
{
    int count = 0;
    // The scan is ascending, so the list is sorted and holds at most 256 codes, which fits keys.
    for (int code = 0; code < vk::KEY_CODES; ++code)
        if (keyTable_[code] == 1 && heldKeys_.isDown(code))
            message_.keys[count++] = code;
    message_.keyCount = count;
}

void InputCollector::collectPressedButtons()
{
    int count = 0;
    for (int b = 0; b < 3; ++b)
        if (buttonFlags_[b])
            message_.buttons[count++] = b;
    message_.buttonCount = count;
}

void InputCollector::addTravel(int x, int y)
{
    travel_ += std::abs(x - lastX_) + std::abs(y - lastY_);
    lastX_ = x;
    lastY_ = y;
}

void InputCollector::deliver()
{
    collectPressedKeys();
    collectPressedButtons();
    message_.travel = travel_;
    if (sink_)
        sink_->onInput(message_);
}
