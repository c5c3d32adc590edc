// The field forms are a little-endian byte stream; readers refuse what the
// payload cannot hold instead of reading past it.
#include <gtest/gtest.h>

#include "collab/WireFormat.h"

using collab::WireFormat;
using Bytes = std::vector<std::uint8_t>;

namespace {

template <class F>
Bytes written(F f)
{
    Bytes out;
    yake::net::BitWriter w(out);
    f(w);
    return out;
}

} // namespace

TEST(WireFormat, WritesFieldsAsLittleEndianBytes)
{
    // The int32 is written as four bytes, least significant first. -2 is 0xFFFFFFFE in two's
    // complement, so it comes out as FE FF FF FF.
    EXPECT_EQ(written([](auto& w) { WireFormat::writeInt32(w, 1); }), (Bytes{0x01, 0x00, 0x00, 0x00}));
    EXPECT_EQ(written([](auto& w) { WireFormat::writeInt32(w, -2); }), (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));
    // 1.0f has the IEEE 754 bit pattern 0x3F800000, which is written low byte first as 00 00 80
    // 3F. writeFlag takes the same four bytes as an int32 of 1.
    EXPECT_EQ(written([](auto& w) { WireFormat::writeFloat(w, 1.0f); }), (Bytes{0x00, 0x00, 0x80, 0x3F}));
    EXPECT_EQ(written([](auto& w) { WireFormat::writeFlag(w, true); }), (Bytes{0x01, 0x00, 0x00, 0x00}));
    // A string is a four-byte length followed by its bytes, with no terminator. The empty string
    // is therefore just a zero count.
    EXPECT_EQ(written([](auto& w) { WireFormat::writeString(w, ""); }), (Bytes{0x00, 0x00, 0x00, 0x00}));
    EXPECT_EQ(written([](auto& w) { WireFormat::writeString(w, "ab"); }),
              (Bytes{0x02, 0x00, 0x00, 0x00, 'a', 'b'}));
}

TEST(WireFormat, StringListIsFollowedByExactlyOneIntPerString)
{
    // The string list is a count followed by each string in string form. The int list has no count
    // of its own and writes only as many values as its last argument says, so 99 never appears.
    Bytes out = written([](auto& w) {
        WireFormat::writeStringList(w, {"a", "bc"});
        EXPECT_TRUE(WireFormat::writeIntList(w, {7, -1, 99}, 2));
    });
    EXPECT_EQ(out, (Bytes{0x02, 0, 0, 0, 0x01, 0, 0, 0, 'a', 0x02, 0, 0, 0, 'b', 'c', 0x07, 0, 0, 0, 0xFF, 0xFF, 0xFF,
                          0xFF}));

    // readIntList takes its length from the string list just read, not from the stream. A
    // remainingBytes of 0 shows that the reads used exactly the bytes that were written.
    yake::net::BitReader r(out);
    std::vector<std::string> names;
    std::vector<std::int32_t> ids;
    ASSERT_TRUE(WireFormat::readStringList(r, names));
    ASSERT_TRUE(WireFormat::readIntList(r, names.size(), ids));
    EXPECT_EQ(names, (std::vector<std::string>{"a", "bc"}));
    EXPECT_EQ(ids, (std::vector<std::int32_t>{7, -1}));
    EXPECT_EQ(r.remainingBytes(), 0u);
}

TEST(WireFormat, ShortIntListWritesNothingAndFails)
{
    // Given fewer values (one) than the count (two), writeIntList returns false and leaves the
    // output untouched.
    Bytes out = written([](auto& w) { EXPECT_FALSE(WireFormat::writeIntList(w, {1}, 2)); });
    EXPECT_TRUE(out.empty());
}

TEST(WireFormat, EmptyStringReadsBackWithoutConsumingMore)
{
    // A zero count followed by the int32 42 (0x2A). The int read can only give 42 if readString
    // used exactly the four count bytes.
    Bytes in{0, 0, 0, 0, 0x2A, 0, 0, 0};
    yake::net::BitReader r(in);
    // s starts non-empty so the test shows that readString replaces its content.
    std::string s = "old";
    std::int32_t next = 0;
    ASSERT_TRUE(WireFormat::readString(r, s));
    EXPECT_EQ(s, "");
    ASSERT_TRUE(WireFormat::readInt32(r, next));
    EXPECT_EQ(next, 42);
}

TEST(WireFormat, FlagIsTrueOnlyForOne)
{
    // Every one of these reads succeeds; only the value 1 reads as true, and 0, 2 and 0xFF all
    // read as false.
    for (std::uint8_t v : {0, 1, 2, 0xFF}) {
        Bytes in{v, 0, 0, 0};
        yake::net::BitReader r(in);
        bool flag = false;
        ASSERT_TRUE(WireFormat::readFlag(r, flag));
        EXPECT_EQ(flag, v == 1) << int(v);
    }
}

TEST(WireFormat, ReadersRefuseCountsThePayloadCannotHold)
{
    // Each reader is wrapped to take only the BitReader, so one loop can check that every reader
    // returns false.
    struct Case {
        const char* what;
        Bytes in;
        bool (*read)(yake::net::BitReader&);
    };
    auto str = [](yake::net::BitReader& r) { std::string s; return WireFormat::readString(r, s); };
    auto list = [](yake::net::BitReader& r) { std::vector<std::string> l; return WireFormat::readStringList(r, l); };
    auto ints = [](yake::net::BitReader& r) { std::vector<std::int32_t> l; return WireFormat::readIntList(r, 3, l); };
    auto records = [](yake::net::BitReader& r) { std::int32_t n; return WireFormat::readRecordCount(r, 8, n); };
    auto i32 = [](yake::net::BitReader& r) { std::int32_t v; return WireFormat::readInt32(r, v); };
    // Worked counts: the string "past the end" claims 5 bytes with 2 left; the huge list claims
    // 0x7FFFFFFF entries with four bytes left; the second list entry claims 9 bytes with none
    // left; the int list wants 3 ints from 8 bytes; the record count 2 is followed by only eight
    // bytes.
    const Case cases[] = {
        {"int32 cut short", {1, 0, 0}, i32},
        {"string count past the end", {5, 0, 0, 0, 'a', 'b'}, str},
        {"string count 4 GiB", {0xFF, 0xFF, 0xFF, 0xFF, 'a'}, str},
        {"string count missing", {}, str},
        {"string list count huge", {0xFF, 0xFF, 0xFF, 0x7F, 0, 0, 0, 0}, list},
        {"string list entry cut short", {2, 0, 0, 0, 1, 0, 0, 0, 'a', 9, 0, 0, 0}, list},
        {"int list longer than the payload", {1, 0, 0, 0, 2, 0, 0, 0}, ints},
        {"record count negative", {0xFF, 0xFF, 0xFF, 0xFF}, records},
        {"record count larger than the payload", {2, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}, records},
    };
    for (const Case& c : cases) {
        yake::net::BitReader r(c.in);
        EXPECT_FALSE(c.read(r)) << c.what;
    }
}
