#pragma once

// One input event of the plan view or the 3D view, copied by value.
struct IInputMsg
{
    static constexpr int VIEW_PLAN = 2;
    static constexpr int VIEW_3D = 3;

    static constexpr int KEY_DOWN = 0;
    static constexpr int BUTTON_DOWN = 1;
    static constexpr int BUTTON_UP = 2;
    static constexpr int MOUSE_MOVE = 3;
    static constexpr int DOUBLE_CLICK = 4;
    static constexpr int WHEEL = 5;

    static constexpr int MAX_KEYS = 256;
    static constexpr int MAX_BUTTONS = 4;

    int view = 0;
    int kind = 0;
    // 0 left, 1 middle, 2 right: the button of the last button event.
    int button = 0;
    int keyCount = 0;
    // Virtual-key codes held down, ascending.
    int keys[MAX_KEYS] = {};
    int buttonCount = 0;
    // Buttons held down, in the order left, middle, right.
    int buttons[MAX_BUTTONS] = {};
    // Cursor position in the view's client coordinates (0, 0 for keys).
    int x = 0;
    int y = 0;
    int wheelDelta = 0;
    // Mouse travel since the last button down, in pixels (|dx| + |dy|).
    int travel = 0;

    bool hasKey(int code) const;
    bool hasButton(int b) const;
};
