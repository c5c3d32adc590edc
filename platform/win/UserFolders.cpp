/*
 * Resolves a per-user folder from an environment variable, then from $HOME plus a suffix, then
 * falls back to the current folder.
 */
#include "platform/win/UserFolders.h"

#include <cstdlib>

namespace win {

std::string userFolder(const char* variable, const char* homeSuffix)
{
    if (const char* v = std::getenv(variable); v && *v)
        return v;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + homeSuffix;
    return ".";
}

} // namespace win
