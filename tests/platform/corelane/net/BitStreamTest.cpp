// Bits go least significant first; whole bytes pass straight through; reading
// past the end throws out_of_range.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/corelane/net/BitReader.h"
#include "platform/corelane/net/BitWriter.h"

using Bytes = std::vector<std::uint8_t>;

TEST(BitStream, PartialBytesFillFromTheLowestBit)
{
    Bytes out;
    yake::net::BitWriter w(out);
    // Three bits 101 and then five bits 10011 share one byte, the first field in the low bits:
    // 10011 101. No byte is appended until all eight bits are there.
    std::uint8_t three = 0b101, five = 0b10011;
    w.writeBits(&three, 3);
    EXPECT_TRUE(out.empty());
    w.writeBits(&five, 5);
    EXPECT_EQ(out, (Bytes{0b10011101}));
    std::uint16_t twelve = 0xABC;
    // The low 8 bits of 0xABC arrive as a whole byte, 0xBC. The remaining 0xA is held until flush
    // pads it with zeros into 0x0A, and bitsWritten counts the 3 + 5 + 12 = 20 bits without that
    // padding.
    w.writeBits(&twelve, 12);
    w.flush();
    EXPECT_EQ(out, (Bytes{0b10011101, 0xBC, 0x0A}));
    EXPECT_EQ(w.bitsWritten(), 20u);

    yake::net::BitReader r(out);
    std::uint8_t a = 0, b = 0;
    std::uint16_t c = 0;
    r.readBits(&a, 3);
    r.readBits(&b, 5);
    r.readBits(&c, 12);
    EXPECT_EQ(a, three);
    EXPECT_EQ(b, five);
    EXPECT_EQ(c, twelve);
}

TEST(BitStream, ReadingPastTheEndThrows)
{
    Bytes in{1, 2, 3};
    yake::net::BitReader r(in);
    std::uint32_t v = 0;
    // Three bytes hold 24 bits, so asking for 32 throws.
    EXPECT_THROW(r.readBits(&v, 32), std::out_of_range);
    std::uint8_t byte = 0;
    yake::net::BitReader r2(in);
    for (int i = 0; i < 3; ++i)
        r2.readBits(&byte, 8);
    EXPECT_EQ(r2.remainingBytes(), 0u);
    // r2 has read exactly the three bytes, so even one more bit throws.
    EXPECT_THROW(r2.readBits(&byte, 1), std::out_of_range);
}
