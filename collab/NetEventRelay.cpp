/*
 * Relays network events on one channel. startWith takes the host's event connection, registers the
 * message factories on it and subscribes the given ids. Each subscription passes its event to
 * emitEvent, which fires the signal that the handlers added by connectEventHandler listen on. send
 * goes out through the same connection on the relay's channel.
 */
#include "collab/NetEventRelay.h"

#include "collab/INetClientHost.h"
#include "platform/corelane/net/SendOptions.h"

namespace collab {

NetEventRelay::NetEventRelay(std::uint8_t channel, std::string logChannel)
    : channel_(channel), logChannel_(std::move(logChannel))
{
}

NetEventRelay::~NetEventRelay()
{
    // The subscriptions' callbacks capture `this`, and the group holding them is cleared here,
    // before the relay goes.
    group_.clear();
}

boost::signals2::connection NetEventRelay::connectEventHandler(Handler handler)
{
    return signal_.connect(std::move(handler));
}

bool NetEventRelay::send(const yake::net::NetEvent& event) const
{
    return connection_ && connection_->sendEvent(event, yake::net::SendOptions().setChannel(channel_));
}

void NetEventRelay::stop()
{
    // The talk service logs its stop under the scene channel as well.
    logInfo("EditSceneService", "stopping service");
    group_.clear();
}

void NetEventRelay::emitEvent(const yake::net::NetEvent& event)
{
    signal_(event.id(), event);
}

void NetEventRelay::startWith(yake::net::IServiceHost& host, const std::string& startLine,
                              const std::function<void(yake::net::INetEventConnection&)>& registerFactories,
                              const std::vector<yake::net::NetEvent::id_type>& subscribed)
{
    logInfo(logChannel_, startLine);
    auto* clientHost = dynamic_cast<INetClientHost*>(&host);
    // A host that is not an INetClientHost leaves no connection: no factories are registered and
    // send returns false, yet the ids below are still subscribed.
    connection_ = clientHost ? clientHost->getEventConnection() : nullptr;
    if (connection_)
        registerFactories(*connection_);
    for (auto id : subscribed)
        group_ += host.subscribeToNetEvent(
            id, channel_,
            [this](const yake::net::IServiceHost::EventPtr& e, yake::net::ChannelId, yake::net::PeerId) {
                emitEvent(*e);
            });
}

} // namespace collab
