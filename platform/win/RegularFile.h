#pragma once
// Opening a file a user picked, safely: only a regular, readable file is
// opened. A folder, a FIFO, a device or a missing file is refused with a
// reason, never read (a FIFO would block, a folder would throw or loop).
// Header-only so that every library, however small its links, can use it.

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

/// Why `path` cannot be read as a regular file; empty when it can.
inline std::string whyNotRegularFile(const std::string& path)
{
    if (path.empty())
        return "no file name";
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return path + ": " + std::strerror(errno);
    if (S_ISDIR(st.st_mode))
        return path + ": is a folder, not a file";
    if (!S_ISREG(st.st_mode))
        return path + ": is not a regular file";
    if (::access(path.c_str(), R_OK) != 0)
        return path + ": " + std::strerror(errno);
    return {};
}

/// Opens `path` for binary reading when it is a regular, readable file;
/// otherwise leaves `in` closed and says why. Stream errors never throw.
inline bool openForReading(const std::string& path, std::ifstream& in, std::string& why)
{
    why = whyNotRegularFile(path);
    if (!why.empty())
        return false;
    in.exceptions(std::ios::goodbit);
    in.open(path, std::ios::binary);
    if (!in) {
        why = path + ": cannot be opened";
        return false;
    }
    return true;
}

/// Reads a whole regular file of at most `maxBytes` bytes into `out`.
/// False with a reason for anything else (folder, FIFO, too large, read error).
inline bool readWholeFile(const std::string& path, std::string& out, std::string& why,
                          std::uintmax_t maxBytes = std::uintmax_t(1) << 31)
{
    out.clear();
    why.clear();
    if (path.empty()) {
        why = "no file name";
        return false;
    }
    // O_NONBLOCK: opening a FIFO must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = S_ISDIR(st.st_mode) ? path + ": is a folder, not a file"
                                  : path + ": is not a regular file";
        ::close(fd);
        return false;
    }
    if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        why = path + ": too large (" + std::to_string(st.st_size) + " bytes)";
        ::close(fd);
        return false;
    }
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t got = 0;
    while (got < out.size()) {
        const ssize_t n = ::read(fd, &out[got], out.size() - got);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            why = path + ": " + std::strerror(errno);
            ::close(fd);
            out.clear();
            return false;
        }
        if (n == 0)
            break; // shrank while reading: keep what is there
        got += static_cast<std::size_t>(n);
    }
    out.resize(got);
    ::close(fd);
    return true;
}

} // namespace win
