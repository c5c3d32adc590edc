/*
 * Encodes and decodes the message field forms over the platform bit streams in whole bytes: every
 * int, float, flag and length goes through putUInt32 or getUInt32, and strings and lists are built
 * from those plus raw byte runs. Readers check remainingBytes before each read, so a short payload
 * makes them return false instead of reading further.
 */
#include "collab/WireFormat.h"

#include <cstring>

namespace collab {

namespace {

// Every field is whole bytes: bytes are laid out least significant first
// whatever the host's byte order.
void putUInt32(WireFormat::Writer& w, std::uint32_t v)
{
    // Byte order comes from shifting, not from the host's memory layout: 0x01020304 goes out as 04
    // 03 02 01.
    std::uint8_t b[4] = {static_cast<std::uint8_t>(v), static_cast<std::uint8_t>(v >> 8),
                         static_cast<std::uint8_t>(v >> 16), static_cast<std::uint8_t>(v >> 24)};
    w.writeBits(b, 32);
}

bool getUInt32(WireFormat::Reader& r, std::uint32_t& v)
{
    // With fewer than four bytes left nothing is consumed and the read fails.
    if (r.remainingBytes() < 4)
        return false;
    std::uint8_t b[4];
    r.readBits(b, 32);
    v = static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
        (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    return true;
}

} // namespace

void WireFormat::writeInt32(Writer& w, std::int32_t v)
{
    putUInt32(w, static_cast<std::uint32_t>(v));
}

void WireFormat::writeUInt32(Writer& w, std::uint32_t v)
{
    putUInt32(w, v);
}

void WireFormat::writeFloat(Writer& w, float v)
{
    std::uint32_t bits;
    // The float's bit pattern travels as an integer, so readFloat restores the identical bits.
    std::memcpy(&bits, &v, 4);
    putUInt32(w, bits);
}

void WireFormat::writeFlag(Writer& w, bool v)
{
    putUInt32(w, v ? 1u : 0u);
}

void WireFormat::writeString(Writer& w, const std::string& s)
{
    // An empty string is just its four-byte zero count with no byte run after it.
    putUInt32(w, static_cast<std::uint32_t>(s.size()));
    if (!s.empty())
        w.writeBits(s.data(), s.size() * 8);
}

void WireFormat::writeStringList(Writer& w, const std::vector<std::string>& list)
{
    putUInt32(w, static_cast<std::uint32_t>(list.size()));
    for (const auto& s : list)
        writeString(w, s);
}

bool WireFormat::writeIntList(Writer& w, const std::vector<std::int32_t>& ints, std::size_t count)
{
    if (ints.size() < count)
        return false;
    for (std::size_t i = 0; i < count; ++i)
        writeInt32(w, ints[i]);
    return true;
}

bool WireFormat::readInt32(Reader& r, std::int32_t& v)
{
    std::uint32_t u;
    if (!getUInt32(r, u))
        return false;
    v = static_cast<std::int32_t>(u);
    return true;
}

bool WireFormat::readUInt32(Reader& r, std::uint32_t& v)
{
    return getUInt32(r, v);
}

bool WireFormat::readFloat(Reader& r, float& v)
{
    std::uint32_t u;
    if (!getUInt32(r, u))
        return false;
    std::memcpy(&v, &u, 4);
    return true;
}

bool WireFormat::readFlag(Reader& r, bool& v)
{
    std::uint32_t u;
    if (!getUInt32(r, u))
        return false;
    v = (u == 1);
    return true;
}

bool WireFormat::readString(Reader& r, std::string& s)
{
    std::uint32_t n;
    if (!getUInt32(r, n))
        return false;
    // Once the count is read, s is cleared before the length check, so a count of 10 with only 6
    // bytes left fails with s empty.
    s.clear();
    if (n > r.remainingBytes())
        return false;
    if (n == 0)
        return true;
    s.resize(n);
    r.readBits(&s[0], static_cast<std::size_t>(n) * 8);
    return true;
}

bool WireFormat::readStringList(Reader& r, std::vector<std::string>& list)
{
    std::uint32_t n;
    if (!getUInt32(r, n))
        return false;
    list.clear();
    // Each string costs at least its four-byte count: with 12 bytes left a count of 4 is refused
    // before reserve allocates anything.
    if (n > r.remainingBytes() / 4) // each string needs at least its count
        return false;
    list.reserve(n);
    for (std::uint32_t i = 0; i < n; ++i) {
        std::string s;
        // A string failing midway returns false with the strings read so far left in list.
        if (!readString(r, s))
            return false;
        list.push_back(std::move(s));
    }
    return true;
}

bool WireFormat::readIntList(Reader& r, std::size_t count, std::vector<std::int32_t>& ints)
{
    ints.clear();
    // count comes from the caller, one int32 per string of the preceding list; after this check no
    // readInt32 below can run short, so its result is not tested.
    if (count > r.remainingBytes() / 4)
        return false;
    ints.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        readInt32(r, ints[i]);
    return true;
}

bool WireFormat::readRecordCount(Reader& r, std::size_t minRecordBytes, std::int32_t& count)
{
    if (!readInt32(r, count))
        return false;
    if (count < 0)
        return false;
    // A record size of zero counts as one byte so the division below is defined. With
    // minRecordBytes 8 and 30 bytes left at most 3 records fit, so a count of 5 fails; count keeps
    // the value read even then.
    std::size_t perRecord = minRecordBytes ? minRecordBytes : 1;
    return static_cast<std::size_t>(count) <= r.remainingBytes() / perRecord;
}

} // namespace collab
