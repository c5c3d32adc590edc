// Values read from files parse the same in every locale and reject junk
// instead of reading a prefix.
#include "platform/corelane/StringUtil.h"
#include "tests/support/CommaLocale.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

using yake::StringUtil;
using yake::math::Color;
using yake::math::Vector3;

TEST(StringUtil, Trim)
{
    struct Case { const char* in; const char* out; };
    // Trim strips space, tab, CR, LF, vertical tab and form feed from both ends only. Inner
    // whitespace stays, as in "a b", and an all-whitespace input becomes empty.
    const Case cases[] = {
        {"", ""}, {"   ", ""}, {"a", "a"}, {" \t a b \r\n", "a b"}, {"\v\fx\f", "x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringUtil::trim(c.in), c.out) << "[" << c.in << "]";
}

TEST(StringUtil, ParseReal)
{
    struct Case { const char* in; float out; };
    // Surrounding blanks, a leading sign and an exponent are accepted. Anything else gives the
    // default -7 as a whole, never a leading prefix: "1,5" fails because only the dot is a decimal
    // point, and "1.5x", "1 2", "+" and "--1" fail because text is left over or no number is
    // complete.
    const Case cases[] = {
        {"1.5", 1.5f}, {"  -2.25 ", -2.25f}, {"+3", 3.0f}, {"1e3", 1000.0f}, {"0.001", 0.001f},
        // Junk and partial numbers give the default, never a prefix.
        {"", -7.0f}, {"abc", -7.0f}, {"1,5", -7.0f}, {"1.5x", -7.0f}, {"1 2", -7.0f}, {"+", -7.0f},
        {"--1", -7.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringUtil::parseReal(c.in, -7.0f), c.out) << "[" << c.in << "]";
}

TEST(StringUtil, ParseVector3)
{
    const Vector3 def(9, 9, 9);
    struct Case { const char* in; Vector3 out; };
    // Exactly three numbers separated by spaces or tabs are needed. Two, four, a word or a comma
    // decimal give the whole default (9, 9, 9), not a partly filled vector; "2e1" reads as 20.
    const Case cases[] = {
        {"1 2 3", {1, 2, 3}}, {" -1.5\t0 2e1 ", {-1.5f, 0, 20}},
        {"1 2", def}, {"1 2 3 4", def}, {"1 x 3", def}, {"", def}, {"1,0 2 3", def},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringUtil::parseVector3(c.in, def), c.out) << "[" << c.in << "]";
}

TEST(StringUtil, ParseColor)
{
    const Color def(0.5f, 0.5f, 0.5f, 0.5f);
    struct Case { const char* in; Color out; };
    // Three components give an opaque colour with alpha 1; four are used as given. Two, five or a
    // colour name give the default.
    const Case cases[] = {
        {"1 0 0", {1, 0, 0, 1}}, {"0.2 0.4 0.6 0.8", {0.2f, 0.4f, 0.6f, 0.8f}},
        {"1 0", def}, {"1 0 0 0 0", def}, {"red", def},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StringUtil::parseColor(c.in, def), c.out) << "[" << c.in << "]";
}

TEST(StringUtil, IgnoresCommaDecimalLocale)
{
    // Switches to a comma-decimal locale for this scope, or skips the test when none is installed.
    // Under it, dots still parse and "2,5" is still refused.
    ScopedCommaLocale comma;
    if (!comma.active())
        GTEST_SKIP() << "no comma-decimal locale available";
    EXPECT_EQ(StringUtil::parseReal("2.5"), 2.5f);
    EXPECT_EQ(StringUtil::parseVector3("0.5 1.5 2.5"), Vector3(0.5f, 1.5f, 2.5f));
    EXPECT_EQ(StringUtil::parseReal("2,5", -1.0f), -1.0f);
}
