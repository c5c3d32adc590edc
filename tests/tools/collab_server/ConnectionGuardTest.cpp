// Connections that have not logged in: limited per address and in total,
// dropped once after the login window; a login (and, for file connections,
// a login from the same address) lifts the limits for that connection.
#include <gtest/gtest.h>

#include <algorithm>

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
    EXPECT_FALSE(guard.admit(Port::Events, peer++, "10.0.0.4", t0)) << "total reached";
    EXPECT_EQ(guard.pending(), 40u);

    // A login frees its slot; a leave frees one too.
    guard.loggedIn(1, t0);
    EXPECT_TRUE(guard.admit(Port::Events, peer++, "10.0.0.1", t0));
    guard.left(Port::Events, 2);
    EXPECT_TRUE(guard.admit(Port::Events, peer++, "10.0.0.4", t0));
    EXPECT_EQ(guard.pending(), 40u);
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
    EXPECT_EQ(guard.pendingFrom("10.0.0.1"), 3u);
}
