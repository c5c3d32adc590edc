#pragma once
// The compressed form of one package body or index:
//
//   offset 0  4 bytes  original length, unsigned 32-bit little-endian
//   offset 4  ...      a zlib stream (RFC 1950) of exactly that many bytes
//
// A reader checks the declared length against its limit before it allocates
// anything, and the stream must inflate to exactly the declared length.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace compression {

// Largest original length of a package body and of a package index.
constexpr std::uint32_t kMaxBodyLength = 1u << 30;
constexpr std::uint32_t kMaxIndexLength = 16u << 20;
// Size of the length prefix.
constexpr std::size_t kPrefixSize = 4;

enum class InflateStatus {
    Ok,
    Truncated,     // input ended before the prefix or the stream was complete
    TooLarge,      // declared length above the caller's limit
    Corrupt,       // not a valid zlib stream, or bytes after its end
    SizeMismatch,  // the stream inflates to more or fewer bytes than declared
    IoError,       // the file could not be read
};

const char* describe(InflateStatus status);

void putLength(std::uint32_t length, unsigned char* out);
std::uint32_t getLength(const unsigned char* in);

// Compresses a buffer into the form above. False when it is longer than
// kMaxBodyLength.
bool compressBuffer(const void* data, std::size_t length, std::vector<unsigned char>& out);

// Inflates one complete compressed form; the whole input must be used.
InflateStatus decompressBuffer(const void* data, std::size_t length, std::uint32_t maxOriginal,
                               std::vector<unsigned char>& out);

// The same for a whole file.
bool compressFile(const std::string& path, std::vector<unsigned char>& out);
InflateStatus decompressFile(const std::string& path, std::uint32_t maxOriginal,
                             std::vector<unsigned char>& out);

}  // namespace compression
