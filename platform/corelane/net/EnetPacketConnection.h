#pragma once

#include <cstddef>
#include <memory>

#include "platform/corelane/net/IClientPacketConnection.h"
#include "platform/corelane/net/IServerPacketConnection.h"

namespace yake {
namespace net {

class EnetEndpoint;

/// What the client and the server end share: one ENet host driven by the
/// network thread, handlers and queued sends.
template <class Interface>
class EnetConnection : public Interface {
public:
    ~EnetConnection() override;

    void setPacketHandler(IPacketConnection::PacketHandler handler) override;
    void setPeerHandlers(IPacketConnection::PeerHandler joined, IPacketConnection::PeerHandler left) override;
    void send(PeerId peer, ChannelId channel, IPacketConnection::Bytes data, bool reliable) override;
    void sendToPeers(const std::vector<PeerId>& peers, ChannelId channel, const IPacketConnection::Bytes& data,
                     bool reliable) override;
    bool waitUntilSent(int timeoutMs) override;
    void disconnect(PeerId peer) override;
    void disconnectNow(PeerId peer) override;
    void stop() override;

protected:
    explicit EnetConnection(bool client);
    std::shared_ptr<EnetEndpoint> endpoint_;
};

/// Client packet connection over one ENet host with one peer.
class EnetClientConnection : public EnetConnection<IClientPacketConnection> {
public:
    EnetClientConnection() : EnetConnection(true) {}

    void subscribeToConnectionStarted(std::function<void()> handler) override;
    void subscribeToConnectionFailed(std::function<void()> handler) override;
    void connect(const Address& address, std::uint32_t bandwidth, std::uint32_t timeoutMs) override;
    bool connected() const override;
};

/// Server packet connection over one listening ENet host.
class EnetServerConnection : public EnetConnection<IServerPacketConnection> {
public:
    /// A peer with more than this queued and not yet taken is disconnected.
    static constexpr std::size_t kDefaultMaxUnsentBytes = std::size_t(64) << 20;

    EnetServerConnection();
    /// 0: no limit.
    void setMaxUnsentBytes(std::size_t bytes);
    /// Bytes queued for `peer` that ENet still holds (sent but unacknowledged included).
    std::size_t unsentBytes(PeerId peer) const;

    bool listen(const Address& address, std::size_t maxClients) override;
    std::string peerIp(PeerId peer) const override;
    void limitUntrusted(std::size_t messages) override;
    void trust(PeerId peer, bool trusted) override;
};

} // namespace net
} // namespace yake
