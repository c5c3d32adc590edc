#pragma once

#include <Qt>

// The one place where Qt's keys and buttons become the input model's
// virtual-key codes and mouse-move flags.
namespace QtKeyMap {

// The virtual-key code of a Qt key, or -1 when the input model has none.
int virtualKey(int qtKey);

// The mouse-move flags (MK_...) of the buttons and modifiers held.
int mouseFlags(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);

// 0 left, 1 middle, 2 right; -1 for any other button.
int buttonIndex(Qt::MouseButton button);

} // namespace QtKeyMap
