#pragma once

#include <string>

namespace win {

// A user folder of the XDG layout: the variable's value when set and not
// empty, else $HOME + `homeSuffix`, else ".".
// (XDG_CONFIG_HOME "/.config", XDG_DATA_HOME "/.local/share", ...)
std::string userFolder(const char* variable, const char* homeSuffix);

} // namespace win
