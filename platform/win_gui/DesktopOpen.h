#pragma once

#include <string>

namespace win {

// Opens a file with the desktop's handler for its type (the shell's "open"
// verb); a relative name is taken from the working folder. False when the
// file is absent or no handler took it.
bool openWithDesktop(const std::string& path);

} // namespace win
