/*
 * Wraps the platform whole-file reader and tests whether a path is absent.
 */
#include "resource_library/WholeFile.h"

#include "platform/win/RegularFile.h"

#include <cerrno>
#include <sys/stat.h>

bool readWholeFile(const std::string& path, std::string& content, std::string* why)
{
    std::string reason;
    const bool ok = win::readWholeFile(path, content, reason);
    if (why)
        *why = reason;
    return ok;
}

bool fileIsMissing(const std::string& path)
{
    struct stat st;
    // lstat does not follow links, so a dangling link counts as present.
    return ::lstat(path.c_str(), &st) != 0 && errno == ENOENT;
}
