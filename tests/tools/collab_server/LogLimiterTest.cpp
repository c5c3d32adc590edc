// What one address makes the server log: of each kind of line the first few
// per interval, then one notice with the count; a byte budget per minute; and
// the limiter's own memory bounded however many addresses write.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/collab_server/LogLimiter.h"

using collab_server::LogLimiter;
using collab_server::LogLimits;
using std::chrono::milliseconds;

namespace {

const LogLimiter::Clock::time_point t0{std::chrono::hours(1)};

LogLimits limits()
{
    LogLimits l;
    l.linesPerKind = 3;
    l.interval = milliseconds(1000);
    l.bytesPerMinute = 1000;
    l.addresses = 4;
    l.kindsPerAddress = 2;
    return l;
}

} // namespace

TEST(LogLimiter, FirstLinesWholeThenOneNoticePerInterval)
{
    LogLimiter limiter(limits());
    std::vector<std::string> notices;
    int whole = 0;
    for (int i = 0; i < 100; ++i)
        whole += limiter.pass("10.0.0.1", "kind", 10, t0 + milliseconds(i), notices) ? 1 : 0;
    EXPECT_EQ(whole, 3);
    EXPECT_TRUE(limiter.pass("10.0.0.2", "kind", 10, t0, notices)) << "another address has its own";
    EXPECT_TRUE(limiter.pass("10.0.0.1", "other kind", 10, t0, notices)) << "another kind has its own";
    limiter.flush(t0 + milliseconds(999), notices);
    EXPECT_TRUE(notices.empty());

    limiter.flush(t0 + milliseconds(1000), notices);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "97 more like this from 10.0.0.1 suppressed (kind)");
    limiter.flush(t0 + milliseconds(3000), notices);
    EXPECT_EQ(notices.size(), 1u) << "told once";

    // The next interval starts afresh; a notice also comes with the next line of its kind.
    notices.clear();
    for (int i = 0; i < 5; ++i)
        limiter.pass("10.0.0.1", "kind", 10, t0 + milliseconds(4000), notices);
    EXPECT_TRUE(limiter.pass("10.0.0.1", "kind", 10, t0 + milliseconds(5000), notices));
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], "2 more like this from 10.0.0.1 suppressed (kind)");
}

TEST(LogLimiter, BytesPerMinuteBoundEveryKind)
{
    LogLimits l = limits();
    l.linesPerKind = 1000;
    l.kindsPerAddress = 1000;
    LogLimiter limiter(l);
    std::vector<std::string> notices;
    std::size_t written = 0;
    for (int i = 0; i < 600; ++i) // a new kind every line, ten per second
        if (limiter.pass("10.0.0.1", "kind " + std::to_string(i), 100, t0 + milliseconds(i * 100), notices))
            written += 100;
    EXPECT_LE(written, 1000u);
    EXPECT_TRUE(limiter.pass("10.0.0.1", "kind", 100, t0 + milliseconds(60000), notices)) << "the next minute";
}

TEST(LogLimiter, ItsMemoryIsBounded)
{
    LogLimiter limiter(limits());
    std::vector<std::string> notices;
    for (int k = 0; k < 10; ++k)
        for (int i = 0; i < 5; ++i)
            limiter.pass("10.0.0.1", "kind " + std::to_string(k), 10, t0, notices);
    // Two kinds remembered; the others count together.
    limiter.flush(t0 + milliseconds(1000), notices);
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_EQ(notices[0], "2 more like this from 10.0.0.1 suppressed (kind 0)");
    EXPECT_EQ(notices[1], "2 more like this from 10.0.0.1 suppressed (kind 1)");
    EXPECT_EQ(notices[2], "37 more like this from 10.0.0.1 suppressed (other lines)");

    // Many addresses: the least recently heard from is forgotten, its count told first.
    notices.clear();
    for (int i = 0; i < 5; ++i)
        limiter.pass("10.0.1.1", "kind", 10, t0 + milliseconds(2000), notices);
    for (int a = 2; a <= 300; ++a)
        limiter.pass("10.0.1." + std::to_string(a), "kind", 10, t0 + milliseconds(2000 + a), notices);
    EXPECT_EQ(limiter.addresses(), 4u);
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices[0], "2 more like this from 10.0.1.1 suppressed (kind)");
}

TEST(LogLimiter, LinesAlikeButForNumbersAndQuotedPartsAreOneKind)
{
    struct Case {
        std::string a, b;
        bool alike;
    };
    const std::vector<Case> cases = {
        {"event 200 dropped: no factory for its id", "event 7 dropped: no factory for its id", true},
        {"login of 'alice' from peer 3 from 10.0.0.1: -1", "login of 'bob' from peer 41 from 10.0.0.2: -1", true},
        {"login of 'alice' from peer 3: -1", "registration of 'alice' from peer 3: -1", false},
        {"event 200 dropped: no factory for its id", "event 200 dropped: its payload could not be read", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LogLimiter::kindOf("net", c.a) == LogLimiter::kindOf("net", c.b), c.alike) << c.a << " / " << c.b;
    EXPECT_NE(LogLimiter::kindOf("net", "x"), LogLimiter::kindOf("CollabServer", "x"));
    EXPECT_LE(LogLimiter::kindOf("net", std::string(100000, 'x')).size(), 100u);
}
