#include "resource_library/ResourcePackage.h"

#include "platform/compress/CompressedForm.h"
#include "platform/corelane/logger.h"
#include "platform/compress/Inflater.h"
#include "platform/win/TempFiles.h"
#include "resource_library/IProgressRateBase.h"
#include "resource_library/LibraryFolders.h"
#include "resource_library/LibraryMessage.h"
#include "resource_library/PackageError.h"
#include "resource_library/PackageHeader.h"
#include "resource_library/PackageIndex.h"
#include "resource_library/PackageRecord.h"
#include "resource_library/PictureExtensionSet.h"
#include "resource_library/ResourceMag.h"
#include "resource_library/add/AddJournal.h"
#include "resource_library/add/AddTransaction.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

constexpr std::size_t kChunk = 1 << 20;

// How a read failed: a package that breaks the rules is reported to the user
// as broken; a failure of this machine (disk full, no rights) is not.
enum class Failure { None, Broken, System };

struct ReadState {
    Failure failure = Failure::None;
    std::string error;

    bool broken(const std::string& why)
    {
        failure = Failure::Broken;
        error = why;
        return false;
    }
    bool system(const std::string& why)
    {
        failure = Failure::System;
        error = why;
        return false;
    }
};

// The bodies of a package on their way into the library: each is written to
// a temporary file beside its target (so that putting it in place is a rename
// within one file system, wherever the library folders lie), and whatever is
// not put in place, with the folders made for it, goes when the read ends.
class Staging {
public:
    Staging() = default;
    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;
    ~Staging()
    {
        for (const std::string& temp : temps_)
            if (!temp.empty())
                ::unlink(temp.c_str());
        for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it)
            ::rmdir(it->c_str());  // only when left empty
    }

    // A new, empty temporary file beside `target` for entry i ("" when it
    // cannot be made); `tag` tells a staged body from a replaced file.
    std::string create(std::size_t i, const std::string& target, const char* tag = "new")
    {
        const fs::path folder = fs::path(target).parent_path();
        if (!folder.empty() && !fs::is_directory(folder)) {
            std::vector<fs::path> missing;
            for (fs::path f = folder; !f.empty() && !fs::exists(f); f = f.parent_path())
                missing.push_back(f);
            std::error_code ec;
            fs::create_directories(folder, ec);
            if (ec)
                return std::string();
            for (auto it = missing.rbegin(); it != missing.rend(); ++it)
                madeFolders_.push_back(it->string());
        }
        // A staged body is named as every temporary file is, so that the next
        // add into the library removes it when a kill left it; a replaced file
        // keeps a name of its own (it may be the only copy of the old file).
        std::string pattern =
            std::strcmp(tag, "new") == 0 ? win::tempPatternBeside(target) : target + ".nvsx-" + tag + "-XXXXXX";
        const int fd = ::mkstemp(&pattern[0]);
        if (fd < 0)
            return std::string();
        ::close(fd);
        if (temps_.size() <= i)
            temps_.resize(i + 1);
        temps_[i] = pattern;
        return pattern;
    }
    // Entry i's temporary file ("" when it has none).
    std::string file(std::size_t i) const { return i < temps_.size() ? temps_[i] : std::string(); }
    // Entry i's temporary file was renamed away: it is no longer removed.
    void release(std::size_t i)
    {
        if (i < temps_.size())
            temps_[i].clear();
    }
    // Waits until every staged body is on disk: once the library lists a
    // resource, a crash must not leave it with an empty or partial file.
    bool makeDurable(ReadState& st) const
    {
        for (const std::string& temp : temps_) {
            if (temp.empty())
                continue;
            const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
            const bool ok = fd >= 0 && ::fdatasync(fd) == 0;
            if (fd >= 0)
                ::close(fd);
            if (!ok)
                return st.system(temp + ": cannot be written to disk");
        }
        return true;
    }
    // Folders made for the read stay once the read succeeded.
    void keepFolders() { madeFolders_.clear(); }

private:
    std::vector<std::string> temps_;
    std::vector<std::string> madeFolders_;
};

bool readIndex(std::FILE* in, std::uint64_t fileSize, std::vector<PackageIndex::Entry>& index, bool checkFolders,
               ReadState& st)
{
    unsigned char head[PackageHeader::kSize];
    PackageHeader header;
    if (fileSize < PackageHeader::kSize || std::fread(head, 1, sizeof head, in) != sizeof head ||
        !header.decode(head))
        return st.broken("not a package");
    if (header.indexOffset < PackageHeader::kSize || header.indexOffset > fileSize)
        return st.broken("index offset outside the file");
    const std::uint64_t stored = fileSize - header.indexOffset;
    // The compressed index is never much larger than the index itself.
    if (stored < compression::kPrefixSize || stored > compression::kMaxIndexLength + compression::kMaxIndexLength / 8 + 1024)
        return st.broken("index of impossible size");
    std::vector<unsigned char> packed(stored);
    if (std::fseek(in, static_cast<long>(header.indexOffset), SEEK_SET) != 0 ||
        std::fread(packed.data(), 1, packed.size(), in) != packed.size())
        return st.broken("index cannot be read");
    std::vector<unsigned char> text;
    const auto status = compression::decompressBuffer(packed.data(), packed.size(), compression::kMaxIndexLength, text);
    if (status != compression::InflateStatus::Ok)
        return st.broken(std::string("index: ") + compression::describe(status));
    std::string error;
    if (!PackageIndex::parse(std::string(text.begin(), text.end()), index, error))
        return st.broken(error);
    std::uint64_t sum = PackageHeader::kSize;
    for (const auto& e : index) {
        if (checkFolders && e.file.hasBody() && !isPackageTarget(e.file, error))
            return st.broken(error);
        sum += e.length;
    }
    if (sum != header.indexOffset)
        return st.broken("index offset differs from the bodies' lengths");
    if (std::fseek(in, PackageHeader::kSize, SEEK_SET) != 0)
        return st.broken("cannot seek");
    return true;
}

// Starts writing `n` bytes at `at` of a staged file to disk without waiting
// (a hint: the wait comes in `Staging::makeDurable`, by then mostly done).
void startWriteback(int fd, off_t at, off_t n)
{
    ::sync_file_range(fd, at, n, SYNC_FILE_RANGE_WRITE);
}

enum class KernelCopy { Done, Unavailable, CutShort, Failed };

// Copies `length` bytes from the package's current position to `out` inside
// the kernel, file to file; the package's position moves past them.
// Unavailable (nothing copied) where the kernel cannot, e.g. across file
// systems on an older kernel.
KernelCopy kernelCopy(std::FILE* in, int out, std::uint32_t length)
{
    // In slices, so that the disk writes the first while the next is copied.
    constexpr std::size_t kSlice = std::size_t(16) << 20;
    const long at = std::ftell(in);
    if (at < 0)
        return KernelCopy::Unavailable;
    off_t from = at;
    std::size_t left = length;
    while (left != 0) {
        const ssize_t n = ::copy_file_range(::fileno(in), &from, out, nullptr, left < kSlice ? left : kSlice, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return left == length && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP)
                       ? KernelCopy::Unavailable
                       : KernelCopy::Failed;
        if (n == 0)
            return KernelCopy::CutShort;
        startWriteback(out, static_cast<off_t>(length - left), n);
        left -= static_cast<std::size_t>(n);
    }
    return std::fseek(in, static_cast<long>(from), SEEK_SET) == 0 ? KernelCopy::Done : KernelCopy::CutShort;
}

// Copies or inflates one body of `length` bytes into the staging file.
bool extractBody(std::FILE* in, std::uint32_t length, bool raw, const std::string& target, std::vector<char>& buf,
                 ReadState& st)
{
    // Opened without truncating: the staging file is new and empty, and a
    // truncation makes ext4 flush the whole body to disk when it is closed
    // (its guard for files replaced by truncation), which then holds up the
    // library's next fsync.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CLOEXEC);
    File out(fd < 0 ? nullptr : ::fdopen(fd, "wb"));
    if (!out) {
        if (fd >= 0)
            ::close(fd);
        return st.system(target + ": cannot be created");
    }
    if (raw && length != 0) {
        // A stored body needs no pass through this process.
        switch (kernelCopy(in, fd, length)) {
        case KernelCopy::Done:
            return std::fclose(out.release()) == 0 || st.system(target + ": cannot be written");
        case KernelCopy::CutShort:
            return st.broken("body cut short");
        case KernelCopy::Failed:
            return st.system(target + ": cannot be written");
        case KernelCopy::Unavailable:
            break;
        }
    }
    bool writeFailed = false;
    auto sink = [&](const unsigned char* p, std::size_t n) {
        writeFailed = std::fwrite(p, 1, n, out.get()) != n;
        return !writeFailed;
    };
    compression::Inflater inflater(compression::kMaxBodyLength, sink);
    std::uint32_t left = length;
    while (left != 0) {
        const std::size_t want = left < buf.size() ? left : buf.size();
        if (std::fread(buf.data(), 1, want, in) != want)
            return st.broken("body cut short");
        left -= static_cast<std::uint32_t>(want);
        const bool ok = raw ? sink(reinterpret_cast<unsigned char*>(buf.data()), want) : inflater.feed(buf.data(), want);
        if (!ok)
            break;
    }
    if (writeFailed)
        return st.system(target + ": cannot be written");
    if (!raw) {
        const auto status = inflater.finish();
        if (status != compression::InflateStatus::Ok)
            return st.broken(std::string("body: ") + compression::describe(status));
    }
    if (std::fflush(out.get()) != 0)
        return st.system(target + ": cannot be written");
    startWriteback(fd, 0, 0);
    if (std::fclose(out.release()) != 0)
        return st.system(target + ": cannot be written");
    return true;
}

bool exists(const std::string& path)
{
    struct stat s;
    return ::lstat(path.c_str(), &s) == 0;
}

// One move of a staged file into the library, undone in reverse order when
// a later move fails.
struct Move {
    std::string staged;
    std::string target;
    std::string backup;  // the file it replaced, "" when none
};

void undo(const std::vector<Move>& moves)
{
    for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
        std::rename(it->target.c_str(), it->staged.c_str());
        if (!it->backup.empty())
            std::rename(it->backup.c_str(), it->target.c_str());
    }
}

// The library folder an entry goes to, with the entry's file name.
std::string targetOf(const ResourceFileEntry& e)
{
    return LibraryFolders::folder(e.folderId) + e.name;
}

bool moveIntoLibrary(ResourceMag& mag, const std::vector<PackageIndex::Entry>& index, Staging& staging,
                     ReadState& st)
{
    std::vector<Move> moves;
    std::vector<std::string> backups;
    const bool recordWasOpen = PackageRecord::isOpen();
    bool knownGroup = false;
    bool ok = true;
    for (std::size_t i = 0; i < index.size() && ok; ++i) {
        const ResourceFileEntry& e = index[i].file;
        if (e.isMarker()) {
            knownGroup = i + 1 < index.size() && mag.isFiledAndKnown(index[i + 1].file.name);
            continue;
        }
        if (!e.hasBody())
            continue;  // a reference: the resource travels on its own
        Move m{staging.file(i), targetOf(e), std::string()};
        if (exists(m.target)) {
            if (knownGroup)
                continue;  // the library has this resource: keep its files
            struct stat s;
            if (::stat(m.target.c_str(), &s) != 0 || !S_ISREG(s.st_mode)) {
                ok = st.system(m.target + ": not a file");
                break;
            }
            // The replaced file waits beside it until every move succeeded.
            m.backup = staging.create(index.size() + i, m.target, "old");
            if (m.backup.empty() || std::rename(m.target.c_str(), m.backup.c_str()) != 0) {
                ok = st.system(m.target + ": cannot be replaced");
                break;
            }
            staging.release(index.size() + i);
            backups.push_back(m.backup);
        }
        // A new file is recorded before it appears, so that a kill before
        // it is registered leaves it known to the next add; a file it
        // replaces (and its backup) is never named there.
        if (m.backup.empty()) {
            std::string why;
            AddJournal* record = PackageRecord::open(why);
            if (!record || !record->noteFile(LibraryFolders::folder(e.folderId), e.name)) {
                ok = st.system(m.target + ": cannot be recorded" + (why.empty() ? std::string() : " (" + why + ")"));
                break;
            }
        }
        if (std::rename(m.staged.c_str(), m.target.c_str()) != 0) {
            if (!m.backup.empty())
                std::rename(m.backup.c_str(), m.target.c_str());
            ok = st.system(m.target + ": cannot be created");
            break;
        }
        staging.release(i);
        moves.push_back(m);
        LibraryWrite::step("moved a file");
    }
    if (!ok) {
        undo(moves);
        // The staged files are back in their temporary places: remove them with the rest.
        for (std::size_t j = 0; j < moves.size(); ++j)
            ::unlink(moves[j].staged.c_str());
        // Nothing of this read is left; an earlier read's files still wait.
        if (!recordWasOpen)
            PackageRecord::close();
        return false;
    }
    LibraryWrite::step("moved");
    for (const std::string& b : backups)
        ::unlink(b.c_str());
    staging.keepFolders();
    return true;
}

bool readPackage(ResourceMag& mag, const std::string& packagePath, IProgressRateBase* progress,
                 const PictureExtensionSet& pictures, ResourceFileList& entries, ReadState& st)
{
    File in(std::fopen(packagePath.c_str(), "rb"));
    struct stat s;
    if (!in || ::fstat(::fileno(in.get()), &s) != 0 || !S_ISREG(s.st_mode))
        return st.system(packagePath + ": cannot be opened");
    std::vector<PackageIndex::Entry> index;
    if (!readIndex(in.get(), static_cast<std::uint64_t>(s.st_size), index, true, st))
        return false;
    if (progress)
        progress->setTotal(static_cast<int>(index.size()));
    Staging staging;
    std::vector<char> buf(kChunk);
    for (std::size_t i = 0; i < index.size(); ++i) {
        if (progress)
            progress->step();
        const ResourceFileEntry& e = index[i].file;
        if (!e.hasBody())
            continue;
        const std::string temp = staging.create(i, targetOf(e));
        if (temp.empty())
            return st.system(targetOf(e) + ": no room beside it for the new file");
        if (!extractBody(in.get(), index[i].length, pictures.isRaw(e.name), temp, buf, st))
            return false;
    }
    if (!staging.makeDurable(st) || !moveIntoLibrary(mag, index, staging, st))
        return false;
    for (const auto& e : index)
        entries.push_back(e.file);
    return true;
}

}  // namespace

bool readResourcePackage(ResourceMag& mag, const std::string& packagePath, IProgressRateBase* progress,
                         const PictureExtensionSet& pictures, ResourceFileList& entries)
{
    entries.clear();
    packageErrorStore().clear();
    // What killed adds and reads left goes first.
    LibraryWrite::clearDebris(mag, LibraryFolders::folder("resourcexml"), [](const std::string& line) {
        yake::logging::logger::instance().log(yake::logging::level_error, "Library", line);
    });
    ReadState st;
    const bool ok = readPackage(mag, packagePath, progress, pictures, entries, st);
    if (progress)
        progress->hide();
    if (!ok) {
        entries.clear();
        packageErrorStore() = st.error;
        if (st.failure == Failure::Broken)
            showLibraryMessage("文件被损坏！", "警告");
    }
    return ok;
}

bool readResourcePackageIndex(const std::string& packagePath, std::vector<PackageIndex::Entry>& index)
{
    index.clear();
    packageErrorStore().clear();
    ReadState st;
    File in(std::fopen(packagePath.c_str(), "rb"));
    struct stat s;
    if (!in || ::fstat(::fileno(in.get()), &s) != 0 || !S_ISREG(s.st_mode))
        st.system(packagePath + ": cannot be opened");
    else
        readIndex(in.get(), static_cast<std::uint64_t>(s.st_size), index, false, st);
    if (st.failure != Failure::None) {
        index.clear();
        packageErrorStore() = st.error;
        return false;
    }
    return true;
}
