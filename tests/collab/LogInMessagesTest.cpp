// Messages 92 and 94 written out by hand in their field order: client and
// server share these classes, so a loopback test could not catch a wrong order.
#include <gtest/gtest.h>

#include "collab/LogInMessages.h"

using Bytes = std::vector<std::uint8_t>;

namespace {

// A failed pack is recorded as a test failure, but whatever bytes were written are still returned.
Bytes packed(const yake::net::NetEvent& e)
{
    Bytes out;
    yake::net::BitWriter w(out);
    EXPECT_TRUE(e.pack(w));
    return out;
}

// Only the low byte of the little-endian int32 length is set, so the strings passed here must stay
// under 256 bytes.
void appendString(Bytes& b, const std::string& s)
{
    b.insert(b.end(), {static_cast<std::uint8_t>(s.size()), 0, 0, 0});
    b.insert(b.end(), s.begin(), s.end());
}

} // namespace

TEST(LogInMessages, LogInRequestFieldOrder)
{
    collab::c2sEvtLogInMsg msg("ab", "\xD9\xDB", 1, 7);
    EXPECT_EQ(msg.id(), 92);
    // userName, password, action and parameter in that order, each string prefixed by its 4-byte
    // length and each int written as 4 little-endian bytes.
    Bytes expected{2, 0, 0, 0, 'a', 'b', 2, 0, 0, 0, 0xD9, 0xDB, 1, 0, 0, 0, 7, 0, 0, 0};
    EXPECT_EQ(packed(msg), expected);

    collab::c2sEvtLogInMsg back;
    yake::net::BitReader r(expected);
    ASSERT_TRUE(back.unpack(r));
    EXPECT_EQ(back.userName, "ab");
    EXPECT_EQ(back.password, "\xD9\xDB");
    EXPECT_EQ(back.action, 1);
    EXPECT_EQ(back.parameter, 7);
}

TEST(LogInMessages, RegistrationFieldOrder)
{
    // Each field gets a distinct letter, so two swapped fields show up as out-of-order letters in
    // the packed bytes.
    collab::UserRegInfo info;
    info.leading = 7;
    info.userName = "A";
    info.password = "B";
    info.companyProfile = "C";
    info.reserved2 = "D";
    info.hintQuestion = "E";
    info.hintAnswer = "F";
    info.fullName = "G";
    info.reserved1 = "H";
    info.position = "I";
    info.email = "J";
    info.fixedPhone = "K";
    info.mobilePhone = "L";
    info.location3 = "M";
    info.location2 = "N";
    info.location1 = "O";
    info.streetAddress = "P";
    info.postCode = "Q";
    info.companyName = "R";
    info.industry = "S";
    collab::c2sEvtUserRegMsg msg(info);
    EXPECT_EQ(msg.id(), 94);

    Bytes expected{7, 0, 0, 0};
    // A to S is the wire order, which differs from the field names: companyProfile comes third,
    // and location3 precedes location1.
    for (char c : std::string("ABCDEFGHIJKLMNOPQRS"))
        appendString(expected, std::string(1, c));
    EXPECT_EQ(packed(msg), expected);

    collab::c2sEvtUserRegMsg back;
    yake::net::BitReader r(expected);
    ASSERT_TRUE(back.unpack(r));
    EXPECT_EQ(back.info.leading, 7);
    EXPECT_EQ(back.info.location3, "M");
    EXPECT_EQ(back.info.industry, "S");
    // Repacking the unpacked message must give the same bytes, so unpack fills every field that
    // pack writes.
    EXPECT_EQ(packed(back), expected);
}

TEST(LogInMessages, ResultsCarryOneInt)
{
    // -2 packs as its two's-complement little-endian int32.
    EXPECT_EQ(packed(collab::s2cEvtLogInMsg(-2)), (Bytes{0xFE, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(collab::s2cEvtLogInMsg().id(), 93);
    EXPECT_EQ(collab::s2cEvtUserRegMsg().id(), 95);
}
