/*
 * Replaces a file's contents by writing them to a temporary file created beside it, flushing it to
 * disk, then renaming it over the target. Any failure removes the temporary file and leaves the
 * target as it was.
 */
#include "platform/win/AtomicFile.h"

#include "platform/win/TempFiles.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

std::string describe(const char* step, const std::string& path)
{
    return std::string(step) + " " + path + ": " + std::strerror(errno);
}

} // namespace

bool writeFileAtomically(const std::string& path, const std::string& data, std::string& error)
{
    if (path.empty()) {
        error = "no file name";
        return false;
    }
    std::string tmp = tempPatternBeside(path);
    int fd = mkstemp(&tmp[0]);
    if (fd < 0) {
        error = describe("cannot create a temporary file for", path);
        return false;
    }
    // Keep the old file's permissions; a new file gets the usual rw-r--r--.
    struct stat old {};
    mode_t mode = (stat(path.c_str(), &old) == 0) ? (old.st_mode & 07777) : 0644;
    bool ok = fchmod(fd, mode) == 0;

    const char* p = data.data();
    std::size_t left = data.size();
    while (ok && left > 0) {
        // A write may accept only part of the bytes, so the loop resumes where it stopped. It
        // retries after a signal interruption and treats a zero count as failure.
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (ok)
        ok = fsync(fd) == 0;
    if (!ok)
        error = describe("cannot write", tmp);
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = describe("cannot close", tmp);
    }
    // The rename runs only after the data is synced and the file closed, so the target never sees
    // partial contents.
    if (ok && std::rename(tmp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = describe("cannot replace", path);
    }
    if (!ok)
        ::unlink(tmp.c_str());
    return ok;
}

} // namespace win
