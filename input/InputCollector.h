#pragma once

#include "input/HeldKeys.h"
#include "input/IInputMsg.h"

#include <array>

class InputSink;

// Turns the views' mouse and key events into IInputMsg records. Keeps what
// single events lack (keys and buttons held, travel since the last button
// down), fills its one message and hands a copy to the sink. UI thread only.
class InputCollector
{
public:
    // The process-wide collector, created on first use.
    static InputCollector& instance();

    // Keys are listed only while the tracker also reports them down.
    explicit InputCollector(HeldKeys& heldKeys = HeldKeys::instance());

    // The receiver of every message (the scene manager); null drops them.
    void setSink(InputSink* sink) { sink_ = sink; }

    // Codes outside 0..255 are ignored.
    void onKeyDown(int key, int view);
    // Clears the key's mark; sends no message.
    void onKeyUp(int key);
    // Buttons: 0 left, 1 middle, 2 right; any other index is ignored.
    void onButtonDown(int x, int y, int view, int button);
    void onButtonUp(int x, int y, int view, int button);
    // Flags exactly MK_LBUTTON mark the left button down, 0 marks it up,
    // anything else leaves it as it is.
    void onMouseMove(int flags, int y, int view, int x);
    // Only the 3D view reports double clicks.
    void onDoubleClick(int x, int y, int button);
    void onMouseWheel(int delta, int view);

    // Fill the message's key list (marked and held, ascending) and button
    // list (left, middle, right).
    void collectPressedKeys();
    void collectPressedButtons();

    const IInputMsg& currentMessage() const { return message_; }

private:
    void addTravel(int x, int y);
    void deliver();

    HeldKeys& heldKeys_;
    InputSink* sink_ = nullptr;
    std::array<int, vk::KEY_CODES> keyTable_{};
    std::array<int, 3> buttonFlags_{};
    int travel_ = 0;
    int lastX_ = 0;
    int lastY_ = 0;
    IInputMsg message_;
};
