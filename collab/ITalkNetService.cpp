/*
 * Registers the talk messages and runs two services over them. TalkBacklog subscribes to the four
 * server talk ids from the program's start and keeps what arrives. ITalkNetService, when it starts
 * later, subscribes itself and then makes the backlog hand over what it kept and stop keeping.
 */
#include "collab/ITalkNetService.h"

#include "collab/INetClientHost.h"
#include "collab/MessageFactory.h"
#include "collab/TalkMessages.h"

namespace collab {

namespace {

const std::vector<yake::net::NetEvent::id_type> kSubscribed = {kNewClient, kClientList, kTalkLine, kClientDisconnect};

} // namespace

void registerTalkMessages(yake::net::INetEventConnection& c)
{
    registerMessage<c2sEvtTalkMsg>(c, kTalkRequest);
    registerMessage<s2cEvtNewClientMsg>(c, kNewClient);
    registerMessage<s2cEvtClientListMsg>(c, kClientList);
    registerMessage<s2cEvtTalkMsg>(c, kTalkLine);
    registerMessage<s2cEvtClientDisconnectMsg>(c, kClientDisconnect);
}

ITalkNetService::ITalkNetService(std::shared_ptr<TalkBacklog> backlog)
    : NetEventRelay(kTalkChannel, "EditSceneTalkService"), backlog_(std::move(backlog))
{
}

void ITalkNetService::start(yake::net::IServiceHost& host)
{
    startWith(host, "starting editscenetalk service", registerTalkMessages, kSubscribed);
    if (backlog_)
        backlog_->replayInto(*this);
}

void TalkBacklog::start(yake::net::IServiceHost& host)
{
    // Factories are registered only when the host is an INetClientHost with an event connection;
    // the subscriptions below are made either way.
    auto* clientHost = dynamic_cast<INetClientHost*>(&host);
    if (auto connection = clientHost ? clientHost->getEventConnection() : nullptr)
        registerTalkMessages(*connection);
    for (auto id : kSubscribed)
        group_ += host.subscribeToNetEvent(
            id, kTalkChannel,
            [this](const yake::net::IServiceHost::EventPtr& e, yake::net::ChannelId, yake::net::PeerId) {
                // After replayInto, keeping_ is false, so anything still delivered here is
                // ignored.
                if (!keeping_)
                    return;
                // At kLimit (1000) kept events, newer events are dropped and the older ones are
                // kept.
                if (kept_.size() >= kLimit) {
                    logInfo("EditSceneTalkService", "talk backlog full: event dropped");
                    return;
                }
                kept_.push_back(e);
            });
}

void TalkBacklog::stop()
{
    group_.clear();
}

void TalkBacklog::replayInto(NetEventRelay& service)
{
    keeping_ = false;
    group_.clear();
    std::deque<yake::net::IServiceHost::EventPtr> kept;
    // The kept events are swapped out before emitting, so the backlog is already empty while the
    // service handles them.
    kept.swap(kept_);
    for (const auto& e : kept)
        service.emitEvent(*e);
}

} // namespace collab
