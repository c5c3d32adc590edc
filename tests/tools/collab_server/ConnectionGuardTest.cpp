// Connections that have not logged in: limited per address and in total,
// dropped once after the login window; a login (and, for file connections,
// a login from the same address) lifts the limits for that connection.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tools/collab_server/ConnectionGuard.h"

using collab_server::ConnectionGuard;
using Port = ConnectionGuard::Port;
using std::chrono::milliseconds;

namespace {

const ConnectionGuard::Clock::time_point t0{};

ConnectionGuard::Limits limits(std::size_t perAddress, std::size_t total)
{
    ConnectionGuard::Limits l;
    l.pendingPerAddress = perAddress;
    l.pendingTotal = total;
    l.loginWithin = milliseconds(10000);
    return l;
}

} // namespace

TEST(ConnectionGuard, DefaultsAreTheDocumentedOnes)
{
    ConnectionGuard guard;
    EXPECT_EQ(guard.limits().pendingPerAddress, 16u);
    EXPECT_EQ(guard.limits().pendingTotal, 128u);
    EXPECT_EQ(guard.limits().loginWithin, milliseconds(10000));
    EXPECT_EQ(guard.limits().pairWithin, milliseconds(5000));
    EXPECT_EQ(guard.limits().packetsBeforeLogin, 64u);
}

TEST(ConnectionGuard, PendingConnectionsAreLimitedPerAddressAndInTotal)
{
    ConnectionGuard guard(limits(16, 40));
    yake::net::PeerId peer = 1;
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(guard.admit(Port::Events, peer++, "10.0.0.1", t0)) << i;
    EXPECT_FALSE(guard.admit(Port::Events, peer++, "10.0.0.1", t0)) << "17th from one address";
    EXPECT_FALSE(guard.admit(Port::Files, peer++, "10.0.0.1", t0)) << "both ports count";
    EXPECT_EQ(guard.pendingFrom("10.0.0.1"), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(guard.admit(Port::Events, peer++, "10.0.0.2", t0)) << i;
    for (int i = 0; i < 8; ++i)
        EXPECT_TRUE(guard.admit(Port::Events, peer++, "10.0.0.3", t0)) << i;
    EXPECT_EQ(guard.pending(), 40u);

    // A login frees its slot; a leave frees one too.
    guard.loggedIn(1, t0);
    auto a = guard.admit(Port::Events, peer++, "10.0.0.1", t0);
    EXPECT_TRUE(a);
    EXPECT_FALSE(a.displacing);
    guard.left(Port::Events, 2);
    a = guard.admit(Port::Events, peer++, "10.0.0.4", t0);
    EXPECT_TRUE(a);
    EXPECT_FALSE(a.displacing);
    EXPECT_EQ(guard.pending(), 40u);

    // At the total a newcomer is kept and another gives way.
    a = guard.admit(Port::Events, peer++, "10.0.0.5", t0);
    EXPECT_TRUE(a) << "total reached";
    EXPECT_TRUE(a.displacing);
    EXPECT_EQ(guard.pending(), 40u);
}

// Which pending connection gives way to a newcomer when all slots are taken:
// one that sent nothing worth a slot before one that did, before one waiting
// for an answer; then the one from the address holding most; then the oldest.
TEST(ConnectionGuard, TheLeastUsefulPendingConnectionGivesWay)
{
    struct Held {
        Port port;
        yake::net::PeerId peer;
        const char* ip;
        int state; // 0 silent, 1 heard (a login, a pairing), 2 waiting for an answer
    };
    struct Case {
        const char* name;
        std::vector<Held> held;
        ConnectionGuard::Connection expected;
    };
    const std::vector<Case> cases = {
        {"the oldest silent one", {{Port::Events, 1, "10.0.0.1", 0}, {Port::Events, 2, "10.0.0.2", 0}, {Port::Files, 3, "10.0.0.3", 0}},
         {Port::Events, 1}},
        {"a silent one before one that logged in or paired",
         {{Port::Events, 1, "10.0.0.1", 1}, {Port::Files, 2, "10.0.0.2", 1}, {Port::Files, 3, "10.0.0.3", 0}},
         {Port::Files, 3}},
        {"one that heard before one waiting for its answer",
         {{Port::Events, 1, "10.0.0.1", 2}, {Port::Events, 2, "10.0.0.2", 1}, {Port::Events, 3, "10.0.0.2", 2}},
         {Port::Events, 2}},
        {"the address holding most before the oldest",
         {{Port::Events, 1, "10.0.0.1", 0}, {Port::Events, 2, "10.0.0.2", 0}, {Port::Files, 3, "10.0.0.2", 0}},
         {Port::Events, 2}},
        {"as a last resort one waiting for its answer",
         {{Port::Events, 1, "10.0.0.1", 2}, {Port::Events, 2, "10.0.0.2", 2}, {Port::Events, 3, "10.0.0.2", 2}},
         {Port::Events, 2}},
    };
    for (const auto& c : cases) {
        ConnectionGuard guard(limits(16, c.held.size()));
        for (const auto& h : c.held) {
            ASSERT_TRUE(guard.admit(h.port, h.peer, h.ip, t0)) << c.name;
            if (h.state >= 1)
                guard.heard(h.port, h.peer);
            if (h.state == 2)
                guard.working(h.peer, true);
        }
        const auto a = guard.admit(Port::Events, 99, "10.0.0.9", t0);
        ASSERT_TRUE(a) << c.name;
        ASSERT_TRUE(a.displacing) << c.name;
        EXPECT_TRUE(a.displaced == c.expected) << c.name << ": gave way " << a.displaced.peer;
        EXPECT_EQ(guard.pending(), c.held.size()) << c.name;
        EXPECT_TRUE(guard.overdue(t0 + milliseconds(10000)).size() == c.held.size())
            << c.name << ": the one that gave way is not handed back again";
    }
}

// The limit per address stays: a newcomer from an address at its limit is
// refused even when others would give way.
TEST(ConnectionGuard, AnAddressAtItsLimitIsRefusedAtTheTotalToo)
{
    ConnectionGuard guard(limits(2, 4));
    ASSERT_TRUE(guard.admit(Port::Events, 1, "10.0.0.1", t0));
    ASSERT_TRUE(guard.admit(Port::Files, 1, "10.0.0.1", t0));
    ASSERT_TRUE(guard.admit(Port::Events, 2, "10.0.0.2", t0));
    ASSERT_TRUE(guard.admit(Port::Events, 3, "10.0.0.3", t0));
    EXPECT_FALSE(guard.admit(Port::Events, 4, "10.0.0.1", t0));
    const auto a = guard.admit(Port::Events, 5, "10.0.0.4", t0);
    ASSERT_TRUE(a.displacing);
    EXPECT_EQ(a.displacedIp, "10.0.0.1") << "the address holding most";
}

TEST(ConnectionGuard, OverdueConnectionsAreHandedBackOnce)
{
    ConnectionGuard guard(limits(16, 128));
    ASSERT_TRUE(guard.admit(Port::Events, 1, "10.0.0.1", t0));
    ASSERT_TRUE(guard.admit(Port::Events, 2, "10.0.0.1", t0 + milliseconds(5000)));
    ASSERT_TRUE(guard.admit(Port::Events, 3, "10.0.0.1", t0));
    guard.loggedIn(3, t0 + milliseconds(9000));

    EXPECT_TRUE(guard.overdue(t0 + milliseconds(9999)).empty());
    auto due = guard.overdue(t0 + milliseconds(10000));
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].peer, 1u);
    EXPECT_TRUE(guard.overdue(t0 + milliseconds(12000)).empty()) << "handed back once";
    due = guard.overdue(t0 + milliseconds(15000));
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].peer, 2u);

    // A logout starts a fresh window.
    guard.loggedOut(3, t0 + milliseconds(20000));
    EXPECT_TRUE(guard.overdue(t0 + milliseconds(29999)).empty());
    EXPECT_EQ(guard.overdue(t0 + milliseconds(30000)).size(), 1u);
}

TEST(ConnectionGuard, FileConnectionsRideOnLoginsFromTheirAddress)
{
    ConnectionGuard guard(limits(16, 128));
    ASSERT_TRUE(guard.admit(Port::Files, 1, "10.0.0.1", t0));
    ASSERT_TRUE(guard.admit(Port::Events, 1, "10.0.0.1", t0));
    ASSERT_TRUE(guard.admit(Port::Files, 2, "10.0.0.1", t0)); // a second file connection, no second login
    EXPECT_EQ(guard.pendingFrom("10.0.0.1"), 3u);

    guard.loggedIn(1, t0 + milliseconds(1000));
    EXPECT_EQ(guard.pendingFrom("10.0.0.1"), 1u) << "one login covers one file connection";
    auto due = guard.overdue(t0 + milliseconds(10000));
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].port, Port::Files);
    EXPECT_EQ(due[0].peer, 2u);

    // Another address's login does not cover it; the logout uncovers the first.
    ASSERT_TRUE(guard.admit(Port::Events, 2, "10.0.0.2", t0));
    guard.loggedIn(2, t0);
    ASSERT_TRUE(guard.admit(Port::Files, 3, "10.0.0.2", t0));
    EXPECT_EQ(guard.pendingFrom("10.0.0.2"), 0u);
    guard.loggedOut(1, t0 + milliseconds(11000));
    EXPECT_EQ(guard.pendingFrom("10.0.0.1"), 2u) << "the one handed back to be dropped counts no more";
}

// A pending connection that sends more than a client does before its login
// is handed back to be dropped; a logged-in one sends freely, and a logout
// starts the count afresh.
TEST(ConnectionGuard, PendingConnectionsMaySendOnlyAFewPackets)
{
    ConnectionGuard::Limits l = limits(16, 128);
    l.packetsBeforeLogin = 3;
    ConnectionGuard guard(l);
    ASSERT_TRUE(guard.admit(Port::Events, 1, "10.0.0.1", t0));
    ASSERT_TRUE(guard.admit(Port::Events, 2, "10.0.0.1", t0));
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(guard.received(Port::Events, 1)) << i;
    EXPECT_FALSE(guard.received(Port::Events, 1));
    EXPECT_EQ(guard.pendingFrom("10.0.0.1"), 1u) << "it counts no more";

    guard.loggedIn(2, t0);
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(guard.received(Port::Events, 2)) << i;
    guard.loggedOut(2, t0);
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(guard.received(Port::Events, 2)) << i;
    EXPECT_FALSE(guard.received(Port::Events, 2));
}
