#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "platform/corelane/SignalConnectionGroup.h"
#include "platform/corelane/net/INetEventConnection.h"
#include "platform/corelane/net/IService.h"
#include "platform/corelane/net/IServiceHost.h"

namespace collab {

/// A service that re-emits the events it subscribed (on one channel) to the
/// handlers connected to it and sends through the host's event connection on
/// that channel. Events reach it after the host's hand-over.
class NetEventRelay : public yake::net::IService {
public:
    using Handler = std::function<void(unsigned, const yake::net::NetEvent&)>;

    ~NetEventRelay() override;

    boost::signals2::connection connectEventHandler(Handler handler);
    /// False (nothing sent) without a connection or when packing fails.
    bool send(const yake::net::NetEvent& event) const;
    std::shared_ptr<yake::net::INetEventConnection> eventConnection() const { return connection_; }

    void stop() override;
    /// Emits the event to the connected handlers.
    void emitEvent(const yake::net::NetEvent& event);

protected:
    NetEventRelay(std::uint8_t channel, std::string logChannel);
    /// Takes the host's connection, runs `registerFactories` on it and subscribes
    /// the ids on the relay's channel.
    void startWith(yake::net::IServiceHost& host, const std::string& startLine,
                   const std::function<void(yake::net::INetEventConnection&)>& registerFactories,
                   const std::vector<yake::net::NetEvent::id_type>& subscribed);

private:
    boost::signals2::signal<void(unsigned, const yake::net::NetEvent&)> signal_;
    std::uint8_t channel_;
    std::string logChannel_;
    std::shared_ptr<yake::net::INetEventConnection> connection_;
    yake::SignalConnectionGroup group_;
};

} // namespace collab
