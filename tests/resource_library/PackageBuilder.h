#pragma once
// Builds package bytes by hand, so tests can say exactly what a package
// holds, including what no writer would produce.
#include "platform/compress/CompressedForm.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testlib {

struct RawEntry {
    std::string name;
    int folderId;
    std::string body;          // stored as given
    long long length = -1;     // the index's length; -1: the body's size
};

inline std::string compressed(const std::string& data)
{
    std::vector<unsigned char> out;
    compression::compressBuffer(data.data(), data.size(), out);
    return std::string(out.begin(), out.end());
}

// A compressed form whose prefix declares `declared` bytes.
inline std::string compressedDeclaring(const std::string& data, std::uint32_t declared)
{
    std::string c = compressed(data);
    unsigned char p[4];
    compression::putLength(declared, p);
    c.replace(0, 4, reinterpret_cast<char*>(p), 4);
    return c;
}

inline std::string le32(std::uint32_t v)
{
    unsigned char p[4];
    compression::putLength(v, p);
    return std::string(reinterpret_cast<char*>(p), 4);
}

struct PackageBytes {
    std::vector<RawEntry> entries;
    std::string lineEnd = "\r\n";
    long long count = -1;          // the index's count; -1: the entries' number
    long long indexOffset = -1;    // -1: the right one
    std::string magic = std::string("nvsx\0\0\0\0", 8);
    std::string gap;               // bytes between the bodies and the index

    std::string indexText() const
    {
        std::string t = std::to_string(count < 0 ? (long long)entries.size() : count) + lineEnd;
        for (const auto& e : entries)
            t += e.name + lineEnd + std::to_string(e.folderId) + " " +
                 std::to_string(e.length < 0 ? (long long)e.body.size() : e.length) + lineEnd;
        return t;
    }
    std::string bytes() const
    {
        std::string bodies;
        for (const auto& e : entries)
            bodies += e.body;
        bodies += gap;
        const long long offset = indexOffset < 0 ? 16 + (long long)bodies.size() : indexOffset;
        return magic + le32(16) + le32(static_cast<std::uint32_t>(offset)) + bodies + compressed(indexText());
    }
};

}  // namespace testlib
