#pragma once

#include <cstddef>
#include <memory>

#include "platform/corelane/net/IClientPacketConnection.h"
#include "platform/corelane/net/IServerPacketConnection.h"

namespace yake {
namespace net {

class StreamEndpoint;

/// Packets over TCP: each packet is one frame (StreamFrames.h) of one stream per
/// peer, always reliable and in order; the channel is not carried (0 on
/// arrival). The kernel's window and congestion control keep as much data in
/// flight as the path holds. Sockets are non-blocking and serviced by the
/// network thread; a peer's unsent packets wait in a queue of its own, so a
/// slow reader holds up nobody else.
template <class Interface>
class StreamConnection : public Interface {
public:
    ~StreamConnection() override;

    void setPacketHandler(IPacketConnection::PacketHandler handler) override;
    void setPeerHandlers(IPacketConnection::PeerHandler joined, IPacketConnection::PeerHandler left) override;
    void send(PeerId peer, ChannelId channel, IPacketConnection::Bytes data, bool reliable) override;
    bool waitUntilSent(int timeoutMs) override;
    void disconnect(PeerId peer) override;
    void stop() override;
    bool paced() const override;
    bool sendQueueFull(PeerId peer) const override;
    void setDrainedHandler(IPacketConnection::PeerHandler handler) override;

protected:
    StreamConnection(bool client, std::size_t maxFrameBytes);
    std::shared_ptr<StreamEndpoint> endpoint_;
};

/// The client end: one stream to the server (peer id 0).
class StreamClientConnection : public StreamConnection<IClientPacketConnection> {
public:
    /// Frames longer than `maxFrameBytes` end the connection.
    explicit StreamClientConnection(std::size_t maxFrameBytes = kMaxPacketBytes)
        : StreamConnection(true, maxFrameBytes)
    {
    }

    void subscribeToConnectionStarted(std::function<void()> handler) override;
    void subscribeToConnectionFailed(std::function<void()> handler) override;
    /// `bandwidth` is not used; `timeoutMs` bounds the connecting.
    void connect(const Address& address, std::uint32_t bandwidth, std::uint32_t timeoutMs) override;
    bool connected() const override;
};

/// The server end: a listening socket, peers from 1 upward.
class StreamServerConnection : public StreamConnection<IServerPacketConnection> {
public:
    /// A peer with more than this queued and not yet taken is disconnected.
    static constexpr std::size_t kDefaultMaxUnsentBytes = std::size_t(16) << 20;

    /// Frames longer than `maxFrameBytes` end the peer's connection.
    explicit StreamServerConnection(std::size_t maxFrameBytes = kMaxPacketBytes);
    /// 0: no limit.
    void setMaxUnsentBytes(std::size_t bytes);

    bool listen(const Address& address, std::size_t maxClients) override;
    std::string peerIp(PeerId peer) const override;
};

} // namespace net
} // namespace yake
