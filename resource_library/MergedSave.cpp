#include "resource_library/MergedSave.h"

#include "platform/corelane/logger.h"
#include "platform/win/AtomicFile.h"
#include "resource_library/WholeFile.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace MergedSave {

namespace {

std::atomic<long long> waitMs{10000};

// The exclusive lock on a file's folder, held while it lives. A folder that
// cannot be opened cannot be locked by anyone: the save goes on then, and
// the write says whether the folder takes a file at all.
class FolderLock {
public:
    explicit FolderLock(const std::string& file)
    {
        const std::size_t slash = file.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string(".") : file.substr(0, slash + 1);
        fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0)
            return;
        const auto deadline = std::chrono::steady_clock::now() + lockWait();
        for (;;) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0)
                return;
            if (errno != EWOULDBLOCK && errno != EINTR) {
                error_ = std::string("cannot lock ") + folder + " (" + std::strerror(errno) + ")";
                return;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                error_ = "another program held " + folder + " locked for longer than " +
                         std::to_string(lockWait().count()) + " ms";
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    ~FolderLock()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // Empty when the lock is held or the folder could not be opened.
    const std::string& error() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};

bool fail(const std::string& path, const std::string& why, std::string& error)
{
    error = path + ": not saved: " + why;
    yake::logging::logger::instance().log(yake::logging::level_error, "Library", error);
    return false;
}

}  // namespace

bool save(const std::string& path, const Merge& merge, std::string& error)
{
    const FolderLock lock(path);
    if (!lock.error().empty())
        return fail(path, lock.error(), error);
    std::string text;
    const bool read = readWholeFile(path, text);
    std::string why;
    if (!win::writeFileAtomically(path, merge(read ? &text : nullptr), why))
        return fail(path, why, error);
    return true;
}

void setLockWait(std::chrono::milliseconds wait)
{
    waitMs = wait.count();
}

std::chrono::milliseconds lockWait()
{
    return std::chrono::milliseconds(waitMs.load());
}

}  // namespace MergedSave
