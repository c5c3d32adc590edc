/*
 * Writes an export package from an entry list. Every entry is checked before anything is written;
 * then come a header with a placeholder index offset, each file entry's body (raw or compressed)
 * back to back, and the compressed index, after which the header is rewritten with the real
 * offset. writeResourcePackage writes into a temporary file beside the target and renames it only
 * after writePackage and the close both succeed. Every failure goes through fail, which stores the
 * message for lastPackageError and returns false so callers can return its result directly.
 */
#include "resource_library/ResourcePackage.h"

#include "platform/compress/CompressedForm.h"
#include "platform/compress/Deflater.h"
#include "resource_library/IProgressRateBase.h"
#include "resource_library/LibraryFolders.h"
#include "resource_library/PackageError.h"
#include "resource_library/PackageHeader.h"
#include "resource_library/PackageIndex.h"
#include "resource_library/PictureExtensionSet.h"

#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FileCloser {
    // Lets File close the stream on every return path.
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// One 1 MiB read buffer, allocated once per package and reused for every body.
constexpr std::size_t kChunk = 1 << 20;

bool fail(const std::string& why)
{
    packageErrorStore() = why;
    return false;
}

// Appends one body to the package; `length` is what was written.
bool writeBody(std::FILE* out, const std::string& path, bool raw, std::uint32_t& length, std::vector<char>& buf)
{
    File in(std::fopen(path.c_str(), "rb"));
    struct stat st;
    // fstat on the opened stream, so the size and the regular-file check describe the file
    // actually being read.
    if (!in || ::fstat(::fileno(in.get()), &st) != 0 || !S_ISREG(st.st_mode))
        return fail(path + ": cannot be read");
    if (static_cast<unsigned long long>(st.st_size) > compression::kMaxBodyLength)
        return fail(path + ": larger than 1 GiB");
    const auto size = static_cast<std::uint32_t>(st.st_size);
    auto sink = [out](const unsigned char* p, std::size_t n) { return std::fwrite(p, 1, n, out) == n; };
    std::unique_ptr<compression::Deflater> deflater;
    // Raw bodies bypass the deflater and go straight to the sink; the deflater is given the
    // expected size up front.
    if (!raw)
        deflater = std::make_unique<compression::Deflater>(size, sink);
    std::uint64_t total = 0;
    std::size_t n;
    while ((n = std::fread(buf.data(), 1, buf.size(), in.get())) != 0) {
        total += n;
        // More bytes than fstat reported means the file grew during the read.
        if (total > size)
            return fail(path + ": changed while it was read");
        if (raw ? !sink(reinterpret_cast<unsigned char*>(buf.data()), n) : !deflater->feed(buf.data(), n))
            return fail("the package cannot be written");
    }
    // A short total means the file shrank or a read error ended the loop early.
    if (std::ferror(in.get()) || total != size)
        return fail(path + ": cannot be read whole");
    if (raw) {
        length = size;
        return true;
    }
    if (!deflater->finish())
        return fail("the package cannot be written");
    // The compressed length must also fit a signed 32-bit value.
    if (deflater->written() > INT32_MAX)
        return fail(path + ": body too large");
    length = static_cast<std::uint32_t>(deflater->written());
    return true;
}

bool writePackage(const ResourceFileList& entries, const PictureExtensionSet& pictures, std::FILE* out,
                  IProgressRateBase* progress)
{
    std::string error;
    // Nothing is written until every entry is accepted. Body entries must be package targets;
    // other entries need a plain file name and must be a marker (-1) or a reference (-2), so
    // folder id -3, for example, is refused.
    for (const auto& e : entries) {
        if (e.hasBody() ? !isPackageTarget(e, error) : !PackageIndex::isPlainFileName(e.name))
            return fail(error.empty() ? "entry '" + e.name + "': not a plain file name" : error);
        if (!e.hasBody() && !e.isMarker() && !e.isReference())
            return fail("entry '" + e.name + "': folder id " + std::to_string(e.folderId));
    }
    if (!PackageIndex::checkReferences(entries, error))
        return fail(error);

    unsigned char head[PackageHeader::kSize];
    PackageHeader header;
    // This first write carries the header's default index offset; it is overwritten at the end.
    header.encode(head);
    if (std::fwrite(head, 1, sizeof head, out) != sizeof head)
        return fail("the package cannot be written");
    std::vector<PackageIndex::Entry> index;
    std::vector<char> buf(kChunk);
    std::uint64_t offset = PackageHeader::kSize;
    for (const auto& e : entries) {
        // One step per entry, plus one more for the index below.
        if (progress)
            progress->step();
        // Markers and references keep length 0 in the index.
        PackageIndex::Entry entry{e, 0};
        if (e.hasBody()) {
            const std::string path = LibraryFolders::folder(e.folderId) + e.name;
            if (!writeBody(out, path, pictures.isRaw(path), entry.length, buf))
                return false;
            offset += entry.length;
            // The index offset is stored in 32 bits, so the running offset must stay within
            // UINT32_MAX.
            if (offset > UINT32_MAX)
                return fail("the package would be larger than 4 GiB");
        }
        index.push_back(entry);
    }
    const std::string text = PackageIndex::encode(index);
    if (progress)
        progress->step();
    std::vector<unsigned char> packed;
    if (!compression::compressBuffer(text.data(), text.size(), packed) || text.size() > compression::kMaxIndexLength)
        return fail("the index is too large");
    header.indexOffset = static_cast<std::uint32_t>(offset);
    header.encode(head);
    // The index goes after the last body, then the stream seeks back to rewrite the header with
    // the real index offset.
    if (std::fwrite(packed.data(), 1, packed.size(), out) != packed.size() || std::fseek(out, 0, SEEK_SET) != 0 ||
        std::fwrite(head, 1, sizeof head, out) != sizeof head || std::fflush(out) != 0)
        return fail("the package cannot be written");
    return true;
}

}  // namespace

bool writeResourcePackage(const ResourceFileList& entries, const PictureExtensionSet& pictures,
                          const std::string& packagePath, IProgressRateBase* progress)
{
    // Cleared first so a success leaves "" in lastPackageError.
    packageErrorStore().clear();
    // Written beside the target and renamed, so a failure leaves no package.
    const std::string part = packagePath + ".part" + std::to_string(::getpid());
    bool ok = false;
    {
        // The inner scope closes the stream before rename or remove runs.
        File out(std::fopen(part.c_str(), "wb"));
        if (!out)
            fail(packagePath + ": cannot be created");
        else
            ok = writePackage(entries, pictures, out.get(), progress) && std::fclose(out.release()) == 0;
    }
    if (ok && std::rename(part.c_str(), packagePath.c_str()) != 0)
        ok = fail(packagePath + ": cannot be created");
    // Removes the temporary file after any failure, including a failed rename.
    if (!ok)
        std::remove(part.c_str());
    if (progress)
        progress->hide();
    return ok;
}
