#pragma once

#include <functional>
#include <memory>
#include <string>

#include <boost/signals2/signal.hpp>

#include "platform/corelane/net/IServerPacketConnection.h"
#include "platform/corelane/net/IServiceHost.h"

namespace collab_server {

/// The loopback collaboration server: listens for events on port 40000 and files
/// on 40001 of one address, logs each event and routes it to the services that
/// subscribed to its id and channel. Everything runs on the network thread.
class CollabServer : public yake::net::IServiceHost {
public:
    static constexpr std::uint16_t kEventPort = 40000;
    static constexpr std::size_t kMaxClients = 64;

    explicit CollabServer(std::string address);
    ~CollabServer() override;

    /// The event connection of the running server (empty before the start).
    std::shared_ptr<yake::net::INetEventConnection> eventConnection() const { return events_; }
    /// Sends one event to one peer on channel 3 (talk uses 2).
    bool send(yake::net::PeerId peer, const yake::net::NetEvent& event, yake::net::ChannelId channel = 3);
    /// Handlers for a client that went away (disconnect or time-out).
    boost::signals2::connection connectPeerLeft(std::function<void(yake::net::PeerId)> handler);

    const std::string& lastError() const { return error_; }

protected:
    bool onStart() override;
    void onStop() override;

private:
    std::string address_;
    std::string error_;
    std::shared_ptr<yake::net::IServerPacketConnection> eventPackets_;
    std::shared_ptr<yake::net::IServerPacketConnection> filePackets_;
    std::shared_ptr<yake::net::INetEventConnection> events_;
    boost::signals2::signal<void(yake::net::PeerId)> peerLeft_;
};

} // namespace collab_server
