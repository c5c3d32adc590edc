#pragma once

#include "input/IInputMsg.h"

#include <vector>

// Criteria on one IInputMsg. A criterion at its neutral value tests nothing;
// a message matches when every criterion holds.
class InputFilter
{
public:
    // Values of kindRequirement.
    static constexpr int REQUIRE_BUTTON_DOWN = 1;
    static constexpr int REQUIRE_BUTTON_UP = 2;
    static constexpr int REQUIRE_DOUBLE_CLICK = 4;
    static constexpr int REQUIRE_KEY_DOWN = 5;

    // Values of clickClass.
    static constexpr int LEFT_CLICK = 0;        // left up, no travel
    static constexpr int MIDDLE_PRESS = 1;      // middle down, no travel
    static constexpr int RIGHT_CLICK = 2;       // right up, travel at most 3
    static constexpr int RIGHT_CLICK_TRAVEL = 3;

    // A key gives "key down with that key held"; a button gives "button down
    // with that button held" (replacing the key's kind); move only gives
    // "mouse move" with whatever keys and buttons were given held.
    static InputFilter make(bool exactCounts, int key, int button, bool moveOnly);

    bool matches(const IInputMsg& message) const;

    std::vector<int> requiredKeys;
    std::vector<int> requiredButtons;
    int releasedButton = -1;
    bool moveOnly = false;
    bool wheelOnly = false;
    int doubleClickButton = -1;
    int clickClass = -1;
    // 1 button down, 2 button up, 4 double click, 5 key down; other values
    // test nothing.
    int kindRequirement = 0;
    // The held-key and held-button counts must equal the lists' sizes.
    bool exactCounts = false;
};

// A left button released without any travel since it went down.
bool isLeftClick(const IInputMsg& message);
// A right button released after at most `limit` pixels of travel.
bool isRightClickWithin(const IInputMsg& message, int limit);
