#pragma once
// Shared by the server's fuzz targets: listening connections held in memory,
// whose handlers the target calls directly.

#include <memory>
#include <string>

#include "platform/corelane/net/IServerPacketConnection.h"
#include "tools/collab_server/CollabServer.h"

namespace fuzz {

/// An in-memory listening connection: every peer comes from 10.0.0.1.
class MemoryConnection : public yake::net::IServerPacketConnection {
public:
    bool listen(const yake::net::Address&, std::size_t) override { return true; }
    std::string peerIp(yake::net::PeerId) const override { return "10.0.0.1"; }
    void setPacketHandler(PacketHandler handler) override { packet = std::move(handler); }
    void setPeerHandlers(PeerHandler j, PeerHandler l) override
    {
        joined = std::move(j);
        left = std::move(l);
    }
    void send(yake::net::PeerId, yake::net::ChannelId, Bytes, bool) override {}
    bool waitUntilSent(int) override { return true; }
    void disconnect(yake::net::PeerId) override {}
    void stop() override {}

    PacketHandler packet;
    PeerHandler joined, left;
};

/// A server on the two memory connections (events first, then files) whose
/// slow work runs at once on the caller's thread.
inline std::unique_ptr<collab_server::CollabServer> memoryServer(std::shared_ptr<MemoryConnection> events,
                                                                 std::shared_ptr<MemoryConnection> files)
{
    auto server = std::make_unique<collab_server::CollabServer>("127.0.0.1");
    server->setWorkers(0);
    int made = 0;
    server->setConnectionFactory([events, files, made]() mutable -> std::shared_ptr<yake::net::IServerPacketConnection> {
        return made++ == 0 ? std::shared_ptr<yake::net::IServerPacketConnection>(events)
                           : std::shared_ptr<yake::net::IServerPacketConnection>(files);
    });
    return server;
}

} // namespace fuzz
