#pragma once

#include <string>

namespace win {

// The Qt message box (modal, over the active window) as the program's default
// message box function; the program installs it at start.
int qtMessageBox(const std::string& text, const std::string& caption, int buttons);
void installQtMessageBox();

} // namespace win
