/*
 * Translates Qt key codes, buttons and modifiers into the input model's virtual-key numbering. It
 * is a set of pure lookups with no state. Callers must check for -1, which stands for keys and
 * buttons the model cannot express.
 */
#include "app/ui/QtKeyMap.h"

#include "input/VirtualKeys.h"

namespace QtKeyMap {

int virtualKey(int qtKey)
{
    // Qt's codes for A to Z and 0 to 9 are their uppercase ASCII values, for example Key_A is 65,
    // and so they pass through unchanged.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey; // the same ASCII codes
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return vk::F1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
    case Qt::Key_Backspace: return vk::BACK;
    case Qt::Key_Tab:
    // Shift+Tab comes from Qt as Backtab; here it is plain Tab, and the shift shows only through
    // the modifier state.
    case Qt::Key_Backtab: return vk::TAB;
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk::RETURN;
    case Qt::Key_Shift: return vk::SHIFT;
    case Qt::Key_Control: return vk::CONTROL;
    case Qt::Key_Alt: return vk::MENU;
    case Qt::Key_Pause: return vk::PAUSE;
    case Qt::Key_CapsLock: return vk::CAPITAL;
    case Qt::Key_Escape: return vk::ESCAPE;
    case Qt::Key_Space: return vk::SPACE;
    case Qt::Key_PageUp: return vk::PRIOR;
    case Qt::Key_PageDown: return vk::NEXT;
    case Qt::Key_End: return vk::END;
    case Qt::Key_Home: return vk::HOME;
    case Qt::Key_Left: return vk::LEFT;
    case Qt::Key_Up: return vk::UP;
    case Qt::Key_Right: return vk::RIGHT;
    case Qt::Key_Down: return vk::DOWN;
    case Qt::Key_Insert: return vk::INSERT;
    case Qt::Key_Delete: return vk::DELETE_KEY;
    // Any key not listed above, such as punctuation, has no code here.
    default: return -1;
    }
}

int mouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    // Only the three buttons and Shift and Control have flags. Alt and any extra buttons are
    // dropped: for example the left button with Ctrl held gives MK_LBUTTON | MK_CONTROL.
    int flags = 0;
    if (buttons & Qt::LeftButton)
        flags |= vk::MK_LBUTTON;
    if (buttons & Qt::RightButton)
        flags |= vk::MK_RBUTTON;
    if (buttons & Qt::MiddleButton)
        flags |= vk::MK_MBUTTON;
    if (modifiers & Qt::ShiftModifier)
        flags |= vk::MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        flags |= vk::MK_CONTROL;
    return flags;
}

int buttonIndex(Qt::MouseButton button)
{
    // Middle comes before right here, unlike the order of Qt's flag values.
    switch (button) {
    case Qt::LeftButton: return 0;
    case Qt::MiddleButton: return 1;
    case Qt::RightButton: return 2;
    default: return -1;
    }
}

} // namespace QtKeyMap
