#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/corelane/net/BitReader.h"
#include "platform/corelane/net/BitWriter.h"

namespace collab {

/// The field forms of every network message: little-endian int32/uint32/float,
/// flags as int32 1/0, strings as a uint32 byte count and the bytes, string lists
/// as a count and the strings, an int list after a string list with exactly one
/// int32 per string, record lists as an int32 count and the records.
///
/// Readers return false instead of reading past the end, and refuse a count that
/// the rest of the payload cannot hold before any storage is reserved.
class WireFormat {
public:
    using Writer = yake::net::BitWriter;
    using Reader = yake::net::BitReader;

    static void writeInt32(Writer& w, std::int32_t v);
    static void writeUInt32(Writer& w, std::uint32_t v);
    static void writeFloat(Writer& w, float v);
    static void writeFlag(Writer& w, bool v);
    static void writeString(Writer& w, const std::string& s);
    static void writeStringList(Writer& w, const std::vector<std::string>& list);
    /// Writes the first `count` ints; false (nothing written) when there are fewer.
    static bool writeIntList(Writer& w, const std::vector<std::int32_t>& ints, std::size_t count);

    static bool readInt32(Reader& r, std::int32_t& v);
    static bool readUInt32(Reader& r, std::uint32_t& v);
    static bool readFloat(Reader& r, float& v);
    /// True only for the value 1.
    static bool readFlag(Reader& r, bool& v);
    static bool readString(Reader& r, std::string& s);
    static bool readStringList(Reader& r, std::vector<std::string>& list);
    static bool readIntList(Reader& r, std::size_t count, std::vector<std::int32_t>& ints);
    /// A record list's count: false when negative or when `count` records of at
    /// least `minRecordBytes` each cannot fit in what remains.
    static bool readRecordCount(Reader& r, std::size_t minRecordBytes, std::int32_t& count);
};

} // namespace collab
