// Packets over TCP on loopback: a peer that reads nothing holds up no other
// peer and is dropped once its queue passes the limit; a peer that announces a
// packet over the limit is dropped at once; the others go on.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "platform/corelane/net/Net.h"
#include "platform/corelane/net/StreamPacketConnection.h"
#include "tests/support/TestServerAddress.h"

using namespace yake::net;

namespace {

// A bare TCP socket to the server's port; reads only when told to.
int rawSocket()
{
    // A 4096-byte receive buffer fills quickly when nothing reads it, so bytes pile up on the
    // server side soon. Port 40001 must match the address SetUp listens on.
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    int small = 4096;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(40001);
    inet_pton(AF_INET, kTestServerIp, &a.sin_addr);
    // Returns -1 when the connection fails; callers assert on it.
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

class StreamLoopback : public ::testing::Test {
protected:
    // Handlers are set before listen so no join is missed. The test then waits for exactly one
    // join, so goodPeer is the client made here.
    void SetUp() override
    {
        ASSERT_TRUE(initialize());
        // The tests rely on a 1024-byte packet passing and a 1025-byte announcement being refused.
        server = std::make_shared<StreamServerConnection>(1024);
        // 4 MiB of unsent data is allowed per peer, far below the roughly 40 MB the first test can
        // queue for the mute peer.
        server->setMaxUnsentBytes(std::size_t(4) << 20);
        server->setPeerHandlers(
            [this](PeerId p) {
                std::lock_guard<std::mutex> lock(mutex);
                joined.insert(p);
                changed.notify_all();
            },
            [this](PeerId p) {
                std::lock_guard<std::mutex> lock(mutex);
                left.insert(p);
                changed.notify_all();
            });
        ASSERT_TRUE(server->listen(Address(std::string(kTestServerIp) + ":40001"), 8));
        client = createStreamClientConnection(1024);
        // Records each packet's first byte, or -1 when empty, so the tests can check order and the
        // final marker.
        client->setPacketHandler([this](PeerId, ChannelId, IPacketConnection::Bytes& b) {
            std::lock_guard<std::mutex> lock(mutex);
            received.push_back(b.empty() ? -1 : b[0]);
            changed.notify_all();
        });
        client->connect(Address(std::string(kTestServerIp) + ":40001"), 0, 5000);
        ASSERT_TRUE(waitFor([this] { return joined.size() == 1; }));
        goodPeer = *joined.begin();
    }
    void TearDown() override
    {
        if (client)
            client->stop();
        if (server)
            server->stop();
    }
    // Returns the predicate's last value: true if it held before the timeout. Every handler
    // notifies under the same mutex, so no change is missed.
    template <class P>
    bool waitFor(P done, int ms = 10000)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), done);
    }
    // The peer id of the next connection to join.
    PeerId nextJoined(std::size_t before)
    {
        EXPECT_TRUE(waitFor([&] { return joined.size() > before; }));
        std::lock_guard<std::mutex> lock(mutex);
        return *joined.rbegin();
    }

    std::shared_ptr<StreamServerConnection> server;
    std::shared_ptr<IClientPacketConnection> client;
    // Guards joined, left and received, which handlers fill from the connections' threads.
    std::mutex mutex;
    std::condition_variable changed;
    std::set<PeerId> joined, left;
    std::vector<int> received;
    PeerId goodPeer = 0;
};

} // namespace

TEST_F(StreamLoopback, APeerThatReadsNothingHoldsUpNobodyAndIsDroppedPastTheLimit)
{
    int mute = rawSocket();
    ASSERT_GE(mute, 0);
    const PeerId mutePeer = nextJoined(1);
    const IPacketConnection::Bytes block(1000, 7);
    bool wasFull = false;
    const auto start = std::chrono::steady_clock::now();
    auto gone = [&] {
        std::lock_guard<std::mutex> lock(mutex);
        return left.count(mutePeer) > 0;
    };
    // Stops as soon as the mute peer is reported left, and after at most 40000 blocks of 1000
    // bytes.
    for (int i = 0; i < 40000 && !gone(); ++i) {
        server->send(mutePeer, 0, block, true);
        wasFull = wasFull || server->sendQueueFull(mutePeer);
        // On every hundredth round, up to 200 of them, the good peer gets a one-byte packet
        // numbered 0 to 199. These values stay below 255, which marks the end.
        if (i % 100 == 0 && i / 100 < 200) {
            server->send(goodPeer, 0, IPacketConnection::Bytes{std::uint8_t(i / 100)}, true);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10)) << "sending never blocks";
    EXPECT_TRUE(wasFull);
    ASSERT_TRUE(waitFor([&] { return left.count(mutePeer) > 0; })) << "40 MB cannot wait for a reader";
    server->send(goodPeer, 0, IPacketConnection::Bytes{255}, true);
    ASSERT_TRUE(waitFor([&] { return !received.empty() && received.back() == 255; }));
    std::lock_guard<std::mutex> lock(mutex);
    // Compares neighbours up to the last entry but one, leaving out the closing 255.
    for (std::size_t i = 1; i + 1 < received.size(); ++i)
        EXPECT_EQ(received[i], received[i - 1] + 1) << "in order, none lost";
    EXPECT_FALSE(left.count(goodPeer));
    close(mute);
}

TEST_F(StreamLoopback, APacketAnnouncedOverTheLimitEndsThatPeerOnly)
{
    int hostile = rawSocket();
    ASSERT_GE(hostile, 0);
    const PeerId hostilePeer = nextJoined(1);
    const std::uint8_t header[] = {0x01, 0x04, 0x00, 0x00, 'x'}; // 1025 bytes announced
    ASSERT_EQ(write(hostile, header, sizeof header), static_cast<ssize_t>(sizeof header));
    ASSERT_TRUE(waitFor([&] { return left.count(hostilePeer) > 0; }));
    char c;
    // A read of 0 means end of stream.
    EXPECT_EQ(read(hostile, &c, 1), 0) << "the server closed it";
    close(hostile);
    // The other peer is still served, both ways.
    std::vector<int> atServer;
    // The server's packet handler is installed only now, recording sizes to show the good client's
    // packet arrives whole.
    server->setPacketHandler([&](PeerId, ChannelId, IPacketConnection::Bytes& b) {
        std::lock_guard<std::mutex> lock(mutex);
        atServer.push_back(static_cast<int>(b.size()));
        changed.notify_all();
    });
    // 1024 bytes is exactly the size the server was built with, so this one must pass where the
    // announced 1025 did not.
    client->send(kAllPeers, 0, IPacketConnection::Bytes(1024, 1), true);
    server->send(goodPeer, 0, IPacketConnection::Bytes{9}, true);
    EXPECT_TRUE(waitFor([&] { return atServer == std::vector<int>{1024} && received == std::vector<int>{9}; }));
}
