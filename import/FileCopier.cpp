/*
 * Copies and writes files in two phases. `stage` copies each source into a fresh temporary file
 * beside its target, and `stageWritten` hands out such a temporary name for content the caller
 * writes; each pair (temporary, target) is kept in mStaged. `commit` first syncs every temporary
 * file, grouped by file system, then renames them over their targets in the order staged, then
 * syncs the folders they went into. Any temporary file not renamed is removed on failure or when
 * the copier is destroyed. `copyNow` and `copyPairs` do stage and commit at once with a local
 * copier.
 */
#include "import/FileCopier.h"

#include "platform/win/RegularFile.h"
#include "platform/win/TempFiles.h"

#include <boost/filesystem.hpp>

#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = boost::filesystem;

namespace Reda {

namespace {

// A new empty file beside the target under the program's temporary name.
std::string tempBeside(const fs::path& target, boost::system::error_code& ec)
{
    // mkstemp fills in the pattern's trailing characters in place, so the pattern is passed as a
    // writable buffer and is itself the new file's name.
    std::string pattern = win::tempPatternBeside(target.string());
    const int fd = ::mkstemp(&pattern[0]);
    if (fd < 0) {
        ec.assign(errno, boost::system::generic_category());
        return std::string();
    }
    // A written file gets the usual rw-r--r--; a copy takes its source's bits.
    ::fchmod(fd, 0644);
    ::close(fd);
    // The file is closed here and reopened by name later; on failure the name is empty and `ec`
    // holds errno.
    return pattern;
}

bool ensureFolder(const fs::path& target, boost::system::error_code& ec)
{
    const fs::path folder = target.parent_path();
    // A target with no folder part needs no folder; otherwise create_directories overwrites `ec`
    // with its own outcome.
    if (folder.empty() || fs::is_directory(folder, ec))
        return true;
    fs::create_directories(folder, ec);
    return !ec;
}

// An open file descriptor, closed when it goes.
struct Fd {
    // -1 means nothing to close; copying is deleted so each descriptor is closed exactly once.
    int fd = -1;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

// Same loop as a full write: partial writes resume, EINTR retries, and a zero-byte write counts as
// failure so the loop cannot spin.
bool writeAll(int fd, const char* data, std::size_t size)
{
    while (size != 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// Copies the bytes of `in` to `out`. The kernel's in-place copy is tried
// first; between file systems (or where it is not offered) the bytes go
// through a buffer instead.
bool copyBytes(int in, int out, std::string& error)
{
    bool kernelCopy = true;
    while (kernelCopy) {
        // Null offsets make both file positions advance. After a kernel copy stops partway, the
        // buffered loop therefore continues from where it left off, up to 1 GiB per call. The
        // listed errors mean only that the kernel copy is unavailable here; any other error fails
        // the copy.
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, std::size_t(1) << 30, 0);
        if (n > 0)
            continue;
        if (n == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (errno != EXDEV && errno != ENOSYS && errno != EINVAL && errno != EOPNOTSUPP && errno != EPERM) {
            error = std::strerror(errno);
            return false;
        }
        kernelCopy = false;
    }
    // 1 MiB buffer for the fallback path.
    std::vector<char> buffer(std::size_t(1) << 20);
    for (;;) {
        const ssize_t n = ::read(in, buffer.data(), buffer.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = std::strerror(errno);
            return false;
        }
        if (n == 0)
            return true;
        if (!writeAll(out, buffer.data(), static_cast<std::size_t>(n))) {
            error = std::strerror(errno);
            return false;
        }
    }
}

// Copies the regular file `source` into the new empty file `temp` (made by
// tempBeside), keeping the source's permission bits. Works across file
// systems; does not wait for the disk (see makeDurable).
bool copyToNew(const std::string& source, const std::string& temp, std::string& error)
{
    // O_NONBLOCK keeps a FIFO named as the source from blocking the open before fstat can reject
    // it as not regular.
    const Fd in(::open(source.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (in.fd < 0 || ::fstat(in.fd, &st) != 0) {
        error = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = win::whyNotRegularFile(source);
        return false;
    }
    // O_NOFOLLOW refuses the open if the temporary name has been replaced by a symbolic link.
    // Masking with 0777 keeps the permission bits but drops setuid, setgid and sticky.
    const Fd out(::open(temp.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC));
    if (out.fd < 0 || ::fchmod(out.fd, st.st_mode & 0777) != 0) {
        error = std::strerror(errno);
        return false;
    }
    return copyBytes(in.fd, out.fd, error);
}

// Below this many files on one file system each file is synced by itself;
// from there on one sync of the whole file system is cheaper.
constexpr std::size_t kFilesPerSync = 4;

// Makes the content of every file in `files` durable: per file system,
// either one data sync per file or one sync of the file system.
bool makeDurable(const std::vector<std::string>& files, std::string& error)
{
    // Files are grouped by st_dev so a file-system-wide sync runs once per file system.
    std::map<dev_t, std::vector<std::string>> byDevice;
    for (const std::string& f : files) {
        struct stat st {};
        if (::stat(f.c_str(), &st) != 0) {
            error = f + ": " + std::strerror(errno);
            return false;
        }
        byDevice[st.st_dev].push_back(f);
    }
    for (const auto& device : byDevice) {
        // With 3 files on one device each gets fdatasync; with 4 or more, the first file's
        // descriptor serves one syncfs and the inner loop breaks.
        const bool each = device.second.size() < kFilesPerSync;
        for (const std::string& f : device.second) {
            const Fd fd(::open(f.c_str(), O_RDONLY | O_CLOEXEC));
            if (fd.fd < 0 || (each ? ::fdatasync(fd.fd) : ::syncfs(fd.fd)) != 0) {
                error = f + ": " + std::strerror(errno);
                return false;
            }
            if (!each)
                break;
        }
    }
    return true;
}

// Makes the renames into each folder durable.
void syncFolders(const std::set<std::string>& folders)
{
    for (const std::string& folder : folders) {
        // An empty folder comes from a target with no folder part and means the current directory.
        // Failures are ignored, since the renames have already happened.
        const Fd fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (fd.fd >= 0)
            ::fsync(fd.fd);
    }
}

} // namespace

const char* toString(CopyOutcome outcome)
{
    switch (outcome) {
    case CopyOutcome::Copied: return "copied";
    case CopyOutcome::SameFile: return "same file";
    case CopyOutcome::SourceMissing: return "source missing";
    case CopyOutcome::AlreadyCopied: return "already copied";
    case CopyOutcome::Failed: return "failed";
    }
    // Reached only for values outside the listed outcomes.
    return "failed";
}

FileCopier::~FileCopier()
{
    dropStaged();
}

std::string FileCopier::correctPath(const std::string& path)
{
    // "dir" becomes "dir/", "dir\" stays as it is, and "" stays empty so that a bare name follows.
    if (path.empty() || path.back() == '/' || path.back() == '\\')
        return path;
    return path + "/";
}

bool FileCopier::sameFile(const std::string& a, const std::string& b)
{
    // The lexical check matches "a/./b.png" and "a/b.png" even when neither exists. `equivalent`
    // then compares the real files, catching links; any error makes the result false.
    if (fs::path(a).lexically_normal() == fs::path(b).lexically_normal())
        return true;
    boost::system::error_code ec;
    return fs::exists(a, ec) && fs::exists(b, ec) && fs::equivalent(a, b, ec);
}

CopyResult FileCopier::stage(const std::string& source, const std::string& target, bool replace,
                             bool createFolder)
{
    CopyResult r;
    r.source = source;
    r.target = target;
    // The match is by exact text, so a target spelled differently but naming the same file is not
    // caught here.
    for (const auto& s : mStaged) {
        if (s.second == target) {
            r.outcome = CopyOutcome::AlreadyCopied;
            return r;
        }
    }
    boost::system::error_code ec;
    if (!fs::exists(source, ec)) {
        r.outcome = CopyOutcome::SourceMissing;
        return r;
    }
    // Checked before sameFile; an error from exists counts as "does not exist".
    const bool targetExists = fs::exists(target, ec);
    if (sameFile(source, target)) {
        r.outcome = CopyOutcome::SameFile;
        return r;
    }
    if (targetExists && !replace) {
        r.error = "the target exists";
        // The outcome stays at its default, Failed, and carries this error.
        return r;
    }
    if (createFolder && !ensureFolder(target, ec)) {
        r.error = ec.message();
        return r;
    }
    ec.clear();
    const std::string temp = tempBeside(target, ec);
    if (ec) {
        r.error = ec.message();
        return r;
    }
    // The partly written temporary file is removed and nothing is staged.
    if (!copyToNew(source, temp, r.error)) {
        boost::system::error_code ignored;
        fs::remove(temp, ignored);
        return r;
    }
    mStaged.emplace_back(temp, target);
    r.outcome = CopyOutcome::Copied;
    return r;
}

std::string FileCopier::stageWritten(const std::string& target, std::string& error)
{
    boost::system::error_code ec;
    if (!ensureFolder(target, ec)) {
        error = ec.message();
        return std::string();
    }
    ec.clear();
    const std::string temp = tempBeside(target, ec);
    if (ec) {
        error = ec.message();
        return std::string();
    }
    // The returned file is empty; commit syncs and renames whatever the caller has written into it
    // by then.
    mStaged.emplace_back(temp, target);
    return temp;
}

bool FileCopier::commit(std::string& error)
{
    // Every file's content is on the disk before any of them is published.
    std::vector<std::string> temps;
    std::set<std::string> folders;
    for (const auto& s : mStaged) {
        temps.push_back(s.first);
        // Folders are collected now because mStaged is cleared before they are synced.
        folders.insert(fs::path(s.second).parent_path().string());
    }
    // A failed sync renames nothing, and every temporary file is removed.
    if (!makeDurable(temps, error)) {
        dropStaged();
        return false;
    }
    for (std::size_t i = 0; i < mStaged.size(); ++i) {
        boost::system::error_code ec;
        fs::rename(mStaged[i].first, mStaged[i].second, ec);
        if (ec) {
            error = mStaged[i].second + ": " + ec.message();
            // The first i entries are already in place and their temporary files gone, so only the
            // failed entry and later ones are dropped; earlier targets keep their new content.
            mStaged.erase(mStaged.begin(), mStaged.begin() + static_cast<std::ptrdiff_t>(i));
            dropStaged();
            return false;
        }
    }
    mStaged.clear();
    // The folder sync comes after the renames so that the new directory entries persist.
    syncFolders(folders);
    return true;
}

void FileCopier::dropStaged()
{
    for (const auto& s : mStaged) {
        boost::system::error_code ignored;
        fs::remove(s.first, ignored);
    }
    mStaged.clear();
}

CopyResult FileCopier::copyNow(const std::string& source, const std::string& target)
{
    FileCopier copier;
    CopyResult r = copier.stage(source, target, true, true);
    std::string error;
    // Only a staged copy needs a commit. SameFile, SourceMissing and Failed results are returned
    // as they are, and a failed commit turns Copied into Failed.
    if (r.outcome == CopyOutcome::Copied && !copier.commit(error)) {
        r.outcome = CopyOutcome::Failed;
        r.error = error;
    }
    return r;
}

std::vector<CopyResult> FileCopier::copyPairs(const std::vector<NamePair>& pairs)
{
    std::vector<CopyResult> results;
    for (const NamePair& p : pairs)
        results.push_back(copyNow(correctPath(p.path) + p.name, correctPath(p.newPath) + p.newName));
    return results;
}

} // namespace Reda
