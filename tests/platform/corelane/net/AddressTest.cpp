// "ip:port" text: a plain dotted IPv4 address and a decimal port, nothing else.
#include <gtest/gtest.h>

#include "platform/corelane/net/Address.h"
#include "platform/corelane/net/FileService.h"

using yake::net::Address;

TEST(Address, ParsesIpColonPort)
{
    struct Case {
        std::string text;
        bool ok;
        std::string ip;
        int port;
    };
    // Accepted: four dotted decimal parts of 0..255 and a port of 0..65535. Rejected: a missing or
    // empty port, 65536, a second colon, a minus sign, a host name, three or five parts, an empty
    // part, 300, and a space before the colon. Every rejected text reports an empty ip and port 0.
    const Case cases[] = {
        {"127.0.0.1:40000", true, "127.0.0.1", 40000},
        {"10.1.2.3:0", true, "10.1.2.3", 0},
        {"255.255.255.255:65535", true, "255.255.255.255", 65535},
        {"127.0.0.1", false, "", 0},
        {"127.0.0.1:", false, "", 0},
        {"127.0.0.1:65536", false, "", 0},
        {"127.0.0.1:40000:1", false, "", 0},
        {"127.0.0.1:-1", false, "", 0},
        {"localhost:40000", false, "", 0},
        {"1.2.3:40000", false, "", 0},
        {"1.2.3.4.5:40000", false, "", 0},
        {"1..3.4:40000", false, "", 0},
        {"300.1.1.1:40000", false, "", 0},
        {"1.2.3.4 :40000", false, "", 0},
    };
    for (const Case& c : cases) {
        Address a(c.text);
        EXPECT_EQ(a.valid(), c.ok) << c.text;
        EXPECT_EQ(a.ip(), c.ip) << c.text;
        EXPECT_EQ(a.port(), c.port) << c.text;
    }
    Address a("127.0.0.1:40000");
    // setPort changes only the port, and toString joins the parts back as "ip:port".
    a.setPort(40001);
    EXPECT_EQ(a.toString(), "127.0.0.1:40001");
}

TEST(FileService, AcceptsOnlyPlainFileNames)
{
    struct Case {
        std::string name;
        bool ok;
    };
    // Only a single plain name passes, including non-ASCII and spaces. Rejected: empty, "." and
    // "..", a leading dot, any slash or backslash, a drive colon, a newline, 256 characters, and
    // an embedded NUL. The NUL case is built with an explicit length of 3 so the NUL stays in the
    // string.
    const Case cases[] = {
        {"chair.mesh", true},  {"椅子.jpg", true},        {"a b.nvsx", true},   {"", false},
        {".", false},          {"..", false},           {".hidden", false},   {"../resourceMag.txt", false},
        {"mesh/a.mesh", false}, {"/etc/passwd", false}, {"a\\b.jpg", false},  {"c:a.jpg", false},
        {"a\nb", false},       {std::string(256, 'a'), false}, {std::string("a\0b", 3), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(yake::net::FileService::isPlainFileName(c.name), c.ok) << c.name;
}
