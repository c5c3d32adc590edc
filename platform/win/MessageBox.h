#pragma once

#include <functional>
#include <string>

namespace win {

// Buttons and answers of the one message box function of the program.
enum MessageBoxButtons { MB_OK = 0, MB_YESNO = 4 };
enum MessageBoxAnswer { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

using MessageBoxFunction = std::function<int(const std::string& text, const std::string& caption, int buttons)>;

// Shows a modal box (UTF-8 texts) and returns the answer. Every message box,
// question and "error," box of the program goes through here.
int messageBox(const std::string& text, const std::string& caption = std::string(), int buttons = MB_OK);
// Replaces the box (tests answer it); an empty function restores the default.
// Returns the previous function.
MessageBoxFunction setMessageBoxFunction(MessageBoxFunction function);
// The default box: the program installs the Qt box at start
// (platform/win_gui/QtMessageBox.h). Without one the text goes to standard
// error and a question is answered No. An empty function restores that.
void setDefaultMessageBoxFunction(MessageBoxFunction function);

} // namespace win
