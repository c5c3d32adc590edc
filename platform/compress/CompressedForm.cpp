/*
 * Wraps the Deflater and Inflater into whole-buffer and whole-file compression, plus a pair of
 * helpers for a four-byte little-endian length. Compression refuses bodies above kMaxBodyLength
 * and collects the deflater's output in out. Decompression streams the inflater's output into out,
 * reserving once, and empties out on any status other than Ok. The file forms read the whole
 * regular file first and then call the buffer forms.
 */
#include "platform/compress/CompressedForm.h"

#include "platform/win/RegularFile.h"

#include "platform/compress/Deflater.h"
#include "platform/compress/Inflater.h"

#include <algorithm>
#include <cstdio>
#include <memory>

namespace compression {

const char* describe(InflateStatus status)
{
    switch (status) {
    case InflateStatus::Ok: return "ok";
    case InflateStatus::Truncated: return "compressed data ends early";
    case InflateStatus::TooLarge: return "declared length above the limit";
    case InflateStatus::Corrupt: return "not a valid zlib stream";
    case InflateStatus::SizeMismatch: return "inflated size differs from the declared length";
    case InflateStatus::IoError: return "read or write failed";
    }
    return "unknown";
}

void putLength(std::uint32_t length, unsigned char* out)
{
    // Little-endian: 0x01020304 is stored as the bytes 04 03 02 01.
    out[0] = static_cast<unsigned char>(length);
    out[1] = static_cast<unsigned char>(length >> 8);
    out[2] = static_cast<unsigned char>(length >> 16);
    out[3] = static_cast<unsigned char>(length >> 24);
}

std::uint32_t getLength(const unsigned char* in)
{
    // The inverse of putLength; the caller must supply at least four bytes.
    return std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 | std::uint32_t(in[2]) << 16 |
           std::uint32_t(in[3]) << 24;
}

namespace {

// The declared length is checked by the time output arrives; a small
// hostile input still gets no more than 16 MiB reserved up front.
void reserveOnce(std::vector<unsigned char>& out, const Inflater& inflater)
{
    if (out.capacity() == 0)
        out.reserve(std::min<std::size_t>(inflater.declared(), kMaxIndexLength));
}

}  // namespace

bool compressBuffer(const void* data, std::size_t length, std::vector<unsigned char>& out)
{
    out.clear();
    // out was cleared first, so a refused length returns false with out empty.
    if (length > kMaxBodyLength)
        return false;
    Deflater deflater(static_cast<std::uint32_t>(length), [&out](const unsigned char* p, std::size_t n) {
        out.insert(out.end(), p, p + n);
        return true;
    });
    // If either step fails the result is false, and out may still hold partial output.
    return deflater.feed(data, length) && deflater.finish();
}

InflateStatus decompressBuffer(const void* data, std::size_t length, std::uint32_t maxOriginal,
                               std::vector<unsigned char>& out)
{
    out.clear();
    // The sink needs the inflater for its declared length, but the inflater is built with the
    // sink, so this pointer is filled in right after construction.
    Inflater* self = nullptr;
    Inflater inflater(maxOriginal, [&](const unsigned char* p, std::size_t n) {
        reserveOnce(out, *self);
        out.insert(out.end(), p, p + n);
        return true;
    });
    self = &inflater;
    // The status comes from finish, once the whole input has been fed.
    inflater.feed(data, length);
    InflateStatus status = inflater.finish();
    if (status != InflateStatus::Ok)
        out.clear();
    return status;
}

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Only a regular file is read (a FIFO would block, a folder fail oddly), and
// at most one byte past the largest body, which the callers then refuse.
bool readWhole(const std::string& path, std::vector<unsigned char>& data)
{
    std::string text;
    std::string why;
    // why is discarded, so callers see a failure only as false or as IoError.
    if (!win::readWholeFile(path, text, why, std::uintmax_t(kMaxBodyLength) + 1))
        return false;
    data.assign(text.begin(), text.end());
    return true;
}

}  // namespace

bool compressFile(const std::string& path, std::vector<unsigned char>& out)
{
    out.clear();
    std::vector<unsigned char> data;
    if (!readWhole(path, data))
        return false;
    return compressBuffer(data.data(), data.size(), out);
}

InflateStatus decompressFile(const std::string& path, std::uint32_t maxOriginal,
                             std::vector<unsigned char>& out)
{
    out.clear();
    std::vector<unsigned char> data;
    // A file that cannot be read gives IoError, not Truncated or Corrupt.
    if (!readWhole(path, data))
        return InflateStatus::IoError;
    return decompressBuffer(data.data(), data.size(), maxOriginal, out);
}

}  // namespace compression
