// "liner": bytewise key + text, one added when the sum passes 255.
#include <gtest/gtest.h>

#include "collab/IEncrypt.h"
#include "collab/IEncryptLinearity.h"

TEST(Liner, ScramblesBytewiseWithTheRepeatedKey)
{
    struct Case {
        std::string key, text, expected;
    };
    // Each output byte is the text byte plus the key byte, with the key repeating from its start;
    // with key "ab", 'z' pairs with 'a' again.
    const Case cases[] = {
        {"a", "", ""},
        {"ab", "xyz", "\xD9\xDB\xDB"},                     // 97+120, 98+121, 97+122
        {std::string(1, char(200)), "d", "\x2D"},          // 200+100 = 300 -> 301 mod 256 = 45
        {std::string(1, char(155)), "d", "\xFF"},          // 155+100 = 255 stays
        {"\xE5\xBC\xA0", "\xE5\xAF\x86", "\xCB\x6C\x27"}, // UTF-8 key and password
    };
    for (const Case& c : cases) {
        // out starts non-empty, so the checks below show that encrypt replaces it rather than
        // appending.
        std::string out = "junk";
        ASSERT_TRUE(Encrypt::encrypt("liner", c.key, c.text, out)) << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
        // No padding or prefix is added: one output byte per input byte.
        EXPECT_EQ(out.size(), c.text.size());
    }
}

TEST(Liner, UnscramblesUtf8PasswordsWithTheUserName)
{
    // Keys shorter than the password and multibyte UTF-8 on either side must round-trip through
    // decrypt.
    const std::pair<std::string, std::string> cases[] = {
        {"张三", "密码123"}, {"li", "p\xC3\xA4ssw\xC3\xB6rd"}, {"x", "a much longer password than the key"},
        {"用户名", "Ωmega✓"}};
    Encrypt::IEncryptLinearity liner;
    for (const auto& c : cases) {
        std::string scrambled, clear;
        ASSERT_TRUE(liner.encrypt(c.first, c.second, scrambled));
        // A scrambler that returned its input unchanged would fail here.
        EXPECT_NE(scrambled, c.second);
        ASSERT_TRUE(liner.decrypt(c.first, scrambled, clear));
        EXPECT_EQ(clear, c.second);
    }
}

TEST(Liner, RefusesEmptyKeyAndUnknownAlgorithm)
{
    std::string out = "untouched";
    // An empty key is refused when there is text, but empty text with an empty key succeeds and
    // yields empty output; refused calls leave out as it was.
    EXPECT_FALSE(Encrypt::encrypt("liner", "", "secret", out));
    EXPECT_FALSE(Encrypt::encrypt("other", "key", "secret", out));
    EXPECT_EQ(out, "untouched");
    EXPECT_TRUE(Encrypt::encrypt("liner", "", "", out));
    EXPECT_EQ(out, "");
}
