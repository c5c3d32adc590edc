#pragma once

// Key and mouse-button numbers of the input model: virtual-key codes (letters
// and digits are their capital ASCII codes) and the button flags of a mouse
// move.
namespace vk {

constexpr int BACK = 8;
constexpr int TAB = 9;
constexpr int RETURN = 13;
constexpr int SHIFT = 16;
constexpr int CONTROL = 17;
constexpr int MENU = 18; // Alt
constexpr int PAUSE = 19;
constexpr int CAPITAL = 20;
constexpr int ESCAPE = 27;
constexpr int SPACE = 32;
constexpr int PRIOR = 33; // Page Up
constexpr int NEXT = 34;  // Page Down
constexpr int END = 35;
constexpr int HOME = 36;
constexpr int LEFT = 37;
constexpr int UP = 38;
constexpr int RIGHT = 39;
constexpr int DOWN = 40;
constexpr int INSERT = 45;
constexpr int DELETE_KEY = 46;
constexpr int F1 = 112;

// The input model keeps 256 key codes; others are ignored.
constexpr int KEY_CODES = 256;
constexpr bool isKeyCode(int code)
{
    return code >= 0 && code < KEY_CODES;
}

// Mouse-move button flags.
constexpr int MK_LBUTTON = 0x0001;
constexpr int MK_RBUTTON = 0x0002;
constexpr int MK_SHIFT = 0x0004;
constexpr int MK_CONTROL = 0x0008;
constexpr int MK_MBUTTON = 0x0010;

} // namespace vk
