// The compressed form round-trips any bytes and refuses every malformed input
// without allocating by the declared length first.
#include "platform/compress/CompressedForm.h"
#include "platform/compress/Inflater.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <random>

using namespace compression;

namespace {

// Makes reproducible pseudo-random bytes. The same seed gives the same sequence on every run, so a
// failing case repeats; each byte is the low 8 bits of one 32-bit draw.
std::vector<unsigned char> randomBytes(std::size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::vector<unsigned char> v(n);
    for (auto& b : v)
        b = static_cast<unsigned char>(rng());
    return v;
}

// A compressed form whose prefix says `declared` around a real zlib stream of `payload`.
std::vector<unsigned char> framed(std::uint32_t declared, const std::vector<unsigned char>& payload)
{
    // compressBound gives the worst-case output size, so compress2 cannot run short of room. len
    // is then updated to the real size and the vector is trimmed to it.
    uLongf len = compressBound(payload.size());
    std::vector<unsigned char> out(kPrefixSize + len);
    // The declared length is written independently of the payload. Cases can then claim more, less
    // or far too much compared with what the stream actually inflates to.
    putLength(declared, out.data());
    compress2(out.data() + kPrefixSize, &len, payload.data(), payload.size(), 6);
    out.resize(kPrefixSize + len);
    return out;
}

}  // namespace

TEST(CompressedForm, RoundTripsAndStartsWithLittleEndianLength)
{
    // Covers empty input, a single byte, 300000 random bytes that barely compress, and 2u << 20 =
    // 2097152 copies of one byte, which compress very well.
    const std::vector<std::vector<unsigned char>> inputs = {
        {}, {'x'}, randomBytes(300000, 1), std::vector<unsigned char>(2u << 20, 'a')};
    for (const auto& in : inputs) {
        std::vector<unsigned char> packed, back;
        ASSERT_TRUE(compressBuffer(in.data(), in.size(), packed));
        // Even empty input gives at least the prefix plus two bytes of zlib header.
        ASSERT_GE(packed.size(), kPrefixSize + 2);
        EXPECT_EQ(getLength(packed.data()), in.size());
        // putLength below fills four bytes, and the byte right after those four is expected to be
        // 0x78, the first byte of a zlib header.
        EXPECT_EQ(packed[4], 0x78) << "a zlib header follows the prefix";
        ASSERT_EQ(decompressBuffer(packed.data(), packed.size(), kMaxBodyLength, back), InflateStatus::Ok);
        EXPECT_EQ(back, in);
    }
    std::vector<unsigned char> packed;
    unsigned char le[4];
    // The length is stored lowest byte first: 0x01020304 becomes 04 03 02 01.
    putLength(0x01020304u, le);
    EXPECT_EQ(le[0], 4);
    EXPECT_EQ(le[3], 1);
}

TEST(CompressedForm, RefusesMalformedInput)
{
    // One good frame around 5000 random bytes, and three damaged copies of it: one with a zero
    // byte after the stream, one with its last 10 bytes cut off, and one with stream byte 20
    // inverted.
    const auto payload = randomBytes(5000, 2);
    auto good = framed(5000, payload);
    auto trailing = good;
    trailing.push_back(0);
    auto cut = good;
    cut.resize(good.size() - 10);
    auto flipped = good;
    flipped[kPrefixSize + 20] ^= 0xff;
    struct Case {
        const char* what;
        std::vector<unsigned char> input;
        std::uint32_t limit;
        // Length checks come before inflating. A declared 5000 against a limit of 4999, or a
        // declared 0xffffffff, is TooLarge. Declaring 4999 or 5001 around 5000 real bytes is
        // SizeMismatch in both directions.
        InflateStatus expected;
    } cases[] = {
        {"empty", {}, kMaxBodyLength, InflateStatus::Truncated},
        {"short prefix", {1, 0}, kMaxBodyLength, InflateStatus::Truncated},
        {"prefix only", {0, 0, 0, 0}, kMaxBodyLength, InflateStatus::Truncated},
        {"declared above the limit", framed(5000, payload), 4999, InflateStatus::TooLarge},
        {"declared 4 GiB", {0xff, 0xff, 0xff, 0xff, 0x78, 0x9c}, kMaxBodyLength, InflateStatus::TooLarge},
        {"inflates to more", framed(4999, payload), kMaxBodyLength, InflateStatus::SizeMismatch},
        {"inflates to less", framed(5001, payload), kMaxBodyLength, InflateStatus::SizeMismatch},
        {"bytes after the stream", trailing, kMaxBodyLength, InflateStatus::Corrupt},
        {"stream cut short", cut, kMaxBodyLength, InflateStatus::Truncated},
        {"damaged stream", flipped, kMaxBodyLength, InflateStatus::Corrupt},
        {"not zlib", {5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'}, kMaxBodyLength, InflateStatus::Corrupt},
    };
    for (const auto& c : cases) {
        std::vector<unsigned char> out;
        EXPECT_EQ(decompressBuffer(c.input.data(), c.input.size(), c.limit, out), c.expected) << c.what;
        // Every failure leaves out empty, so a caller never gets part of a body.
        EXPECT_TRUE(out.empty()) << c.what;
    }
}

TEST(CompressedForm, FilesRoundTripAndMissingFilesFail)
{
    // Both files go in the test framework's temporary folder and are removed at the end.
    const std::string plain = ::testing::TempDir() + "/compress-plain.bin";
    const std::string packed = ::testing::TempDir() + "/compress-packed.bin";
    const auto data = randomBytes(70000, 4);
    std::FILE* f = std::fopen(plain.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(data.data(), 1, data.size(), f);
    std::fclose(f);
    std::vector<unsigned char> out, back;
    ASSERT_TRUE(compressFile(plain, out));
    f = std::fopen(packed.c_str(), "wb");
    std::fwrite(out.data(), 1, out.size(), f);
    std::fclose(f);
    ASSERT_EQ(decompressFile(packed, kMaxBodyLength, back), InflateStatus::Ok);
    EXPECT_EQ(back, data);
    // A missing input file makes compressFile return false and decompressFile return IoError, with
    // no exception.
    EXPECT_FALSE(compressFile(plain + ".missing", out));
    EXPECT_EQ(decompressFile(plain + ".missing", kMaxBodyLength, back), InflateStatus::IoError);
    std::remove(plain.c_str());
    std::remove(packed.c_str());
}

TEST(CompressedForm, InflaterAcceptsInputByteByByte)
{
    const auto payload = randomBytes(20000, 3);
    std::vector<unsigned char> packed, got;
    ASSERT_TRUE(compressBuffer(payload.data(), payload.size(), packed));
    // The sink receives each inflated piece as a pointer and a length, in order, and returns true
    // to let inflation continue.
    Inflater inflater(kMaxBodyLength, [&](const unsigned char* p, std::size_t n) {
        got.insert(got.end(), p, p + n);
        return true;
    });
    // Feeding one byte per call means the prefix and every zlib block arrive split across calls.
    // The inflater has to keep its state between feeds, and finish() gives the final status.
    for (unsigned char b : packed)
        ASSERT_TRUE(inflater.feed(&b, 1));
    EXPECT_EQ(inflater.finish(), InflateStatus::Ok);
    EXPECT_EQ(got, payload);
}
