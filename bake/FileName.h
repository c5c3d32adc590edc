#pragma once

#include <string>

namespace bake {

/// A name that stays inside the folder it is appended to: not empty, no
/// separator, not "." or "..".
inline bool isPlainFileName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos && name.find('\0') == std::string::npos;
}

} // namespace bake
