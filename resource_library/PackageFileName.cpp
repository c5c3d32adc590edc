/*
 * Gives the package path: the chosen path, with ".nvsx" appended unless already present.
 */
#include "resource_library/PackageFileName.h"

std::string packageFileName(const std::string& chosenPath)
{
    const std::size_t slash = chosenPath.find_last_of('/');
    const std::size_t dot = chosenPath.find_last_of('.');
    // A dot before the last slash, as in "a.b/c", marks no extension.
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    if (hasExtension && chosenPath.compare(dot + 1, std::string::npos, "nvsx") == 0)
        return chosenPath;
    return chosenPath + ".nvsx";
}
