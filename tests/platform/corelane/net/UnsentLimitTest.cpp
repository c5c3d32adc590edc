// A peer that takes nothing it is sent (its ENet host is never serviced) is
// disconnected by the server once more than the limit waits for it, and
// counts as left at once; a peer that takes its packets is kept. A peer not
// trusted yet that starts more messages than allowed is dropped; a trusted
// one is not limited.
#include <gtest/gtest.h>

#include <enet/enet.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/corelane/net/EnetPacketConnection.h"
#include "platform/corelane/net/Net.h"
#include "tests/support/TestServerAddress.h"

using namespace yake::net;

namespace {

// A raw ENet client on its own host: serviced only while connect() runs.
class MuteClient {
public:
    MuteClient() { host_ = enet_host_create(nullptr, 1, 4, 0, 0); }
    ~MuteClient()
    {
        if (host_)
            enet_host_destroy(host_);
    }
    bool connect(std::uint16_t port)
    {
        ENetAddress a;
        enet_address_set_host_ip(&a, kTestServerIp);
        a.port = port;
        if (!host_ || !enet_host_connect(host_, &a, 4, 0))
            return false;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        ENetEvent e;
        while (std::chrono::steady_clock::now() < end) {
            const int r = enet_host_service(host_, &e, 50);
            if (r < 0)
                return false;
            if (r > 0 && e.type == ENET_EVENT_TYPE_CONNECT) {
                // The acknowledgement that completes the server's side goes out.
                enet_host_flush(host_);
                return true;
            }
        }
        return false;
    }
    // `count` reliable packets of `bytes` each on channel 3.
    void send(int count, std::size_t bytes = 5)
    {
        ENetPeer* peer = &host_->peers[0];
        for (int i = 0; i < count; ++i) {
            const std::vector<enet_uint8> data(bytes, 0x42);
            ENetPacket* packet = enet_packet_create(data.data(), data.size(), ENET_PACKET_FLAG_RELIABLE);
            if (enet_peer_send(peer, 3, packet) != 0)
                enet_packet_destroy(packet);
        }
        enet_host_flush(host_);
    }
    // Takes what came in for `ms`.
    void serviceFor(int ms)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        ENetEvent e;
        while (std::chrono::steady_clock::now() < end)
            if (enet_host_service(host_, &e, 5) > 0 && e.type == ENET_EVENT_TYPE_RECEIVE)
                enet_packet_destroy(e.packet);
    }

private:
    ENetHost* host_ = nullptr;
};

bool waitFor(const std::function<bool()>& done, int ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

} // namespace

TEST(UnsentLimit, APeerThatTakesNothingIsDroppedPastTheLimit)
{
    ASSERT_TRUE(initialize());
    auto server = std::make_shared<EnetServerConnection>();
    std::atomic<int> joined{0}, left{0};
    std::atomic<PeerId> leftPeer{0};
    server->setPeerHandlers([&](PeerId) { ++joined; },
                            [&](PeerId p) {
                                leftPeer = p;
                                ++left;
                            });
    ASSERT_TRUE(server->listen(Address(std::string(kTestServerIp) + ":40000"), 8));
    MuteClient mute;
    ASSERT_TRUE(mute.connect(40000));
    ASSERT_TRUE(waitFor([&] { return joined == 1; }, 3000));

    // 16 MiB packets: four reach the 64 MiB limit and stay, the fifth passes it.
    const IPacketConnection::Bytes block(16u << 20, 0x5a);
    for (int i = 0; i < 4; ++i)
        server->send(1, 3, block, true);
    ASSERT_TRUE(waitFor([&] { return server->unsentBytes(1) >= (64u << 20); }, 5000));
    EXPECT_EQ(left, 0) << "at the limit the peer stays";
    server->send(1, 3, block, true);
    ASSERT_TRUE(waitFor([&] { return left == 1; }, 5000));
    EXPECT_EQ(leftPeer, 1u);
    EXPECT_EQ(server->unsentBytes(1), 0u) << "its queue is gone";
    // Sends to it are dropped; the server goes on.
    server->send(1, 3, block, true);
    EXPECT_EQ(server->unsentBytes(1), 0u);
    server->stop();
}

TEST(UnsentLimit, APeerThatTakesItsPacketsIsKept)
{
    ASSERT_TRUE(initialize());
    auto server = std::make_shared<EnetServerConnection>();
    server->setMaxUnsentBytes(1u << 20);
    std::atomic<int> joined{0}, left{0};
    server->setPeerHandlers([&](PeerId) { ++joined; }, [&](PeerId) { ++left; });
    ASSERT_TRUE(server->listen(Address(std::string(kTestServerIp) + ":40000"), 8));
    MuteClient reader;
    ASSERT_TRUE(reader.connect(40000));
    ASSERT_TRUE(waitFor([&] { return joined == 1; }, 3000));
    // 4 MiB in all, never more than 256 KiB waiting.
    const IPacketConnection::Bytes block(64u << 10, 0x33);
    for (int i = 0; i < 64; ++i) {
        server->send(1, 3, block, true);
        if (i % 4 == 3)
            reader.serviceFor(30);
    }
    reader.serviceFor(300);
    EXPECT_EQ(left, 0);
    EXPECT_TRUE(waitFor([&] { return server->unsentBytes(1) == 0; }, 3000));
    server->stop();
}

TEST(UntrustedLimit, OnlyTrustedPeersStartMoreMessagesThanTheLimit)
{
    ASSERT_TRUE(initialize());
    auto server = std::make_shared<EnetServerConnection>();
    server->limitUntrusted(8);
    std::atomic<int> joined{0};
    std::atomic<int> received[3] = {{0}, {0}, {0}};
    std::atomic<bool> gone[3] = {{false}, {false}, {false}};
    server->setPeerHandlers([&](PeerId) { ++joined; }, [&](PeerId p) { gone[p] = true; });
    server->setPacketHandler([&](PeerId p, ChannelId, IPacketConnection::Bytes&) { ++received[p]; });
    ASSERT_TRUE(server->listen(Address(std::string(kTestServerIp) + ":40000"), 8));
    MuteClient stranger, member;
    ASSERT_TRUE(stranger.connect(40000));
    ASSERT_TRUE(waitFor([&] { return joined == 1; }, 3000));
    ASSERT_TRUE(member.connect(40000));
    ASSERT_TRUE(waitFor([&] { return joined == 2; }, 3000));

    // One message in many fragments counts once; small ones up to the limit pass.
    stranger.send(1, 1u << 20);
    stranger.send(6);
    ASSERT_TRUE(waitFor([&] { stranger.serviceFor(5); return received[1] == 7; }, 5000));
    EXPECT_FALSE(gone[1]);
    // Past the limit it is dropped, and no more of it is handed on.
    stranger.send(40);
    ASSERT_TRUE(waitFor([&] { stranger.serviceFor(5); return gone[1].load(); }, 5000));
    EXPECT_LE(received[1], 8);

    server->trust(2, true);
    server->unsentBytes(2); // runs on the network thread after the trust
    member.send(200);
    ASSERT_TRUE(waitFor([&] { member.serviceFor(5); return received[2] == 200; }, 5000));
    EXPECT_FALSE(gone[2]);
    // Trust taken back: a fresh count.
    server->trust(2, false);
    server->unsentBytes(2);
    member.send(8);
    ASSERT_TRUE(waitFor([&] { member.serviceFor(5); return received[2] == 208; }, 5000));
    EXPECT_FALSE(gone[2]);
    member.send(40);
    ASSERT_TRUE(waitFor([&] { member.serviceFor(5); return gone[2].load(); }, 5000));
    server->stop();
}
