#pragma once

#include <memory>

#include "platform/corelane/net/IClientPacketConnection.h"
#include "platform/corelane/net/IServerPacketConnection.h"

namespace yake {
namespace net {

class EnetEndpoint;

/// Client packet connection over one ENet host with one peer.
class EnetClientConnection : public IClientPacketConnection {
public:
    EnetClientConnection();
    ~EnetClientConnection() override;

    void setPacketHandler(PacketHandler handler) override;
    void setPeerHandlers(PeerHandler joined, PeerHandler left) override;
    void send(PeerId peer, ChannelId channel, Bytes data, bool reliable) override;
    bool waitUntilSent(int timeoutMs) override;
    void disconnect(PeerId peer) override;
    void stop() override;

    void subscribeToConnectionStarted(std::function<void()> handler) override;
    void subscribeToConnectionFailed(std::function<void()> handler) override;
    void connect(const Address& address, std::uint32_t bandwidth, std::uint32_t timeoutMs) override;
    bool connected() const override;

private:
    std::shared_ptr<EnetEndpoint> endpoint_;
};

/// Server packet connection over one listening ENet host.
class EnetServerConnection : public IServerPacketConnection {
public:
    EnetServerConnection();
    ~EnetServerConnection() override;

    void setPacketHandler(PacketHandler handler) override;
    void setPeerHandlers(PeerHandler joined, PeerHandler left) override;
    void send(PeerId peer, ChannelId channel, Bytes data, bool reliable) override;
    bool waitUntilSent(int timeoutMs) override;
    void disconnect(PeerId peer) override;
    void stop() override;

    bool listen(const Address& address, std::size_t maxClients) override;

private:
    std::shared_ptr<EnetEndpoint> endpoint_;
};

} // namespace net
} // namespace yake
