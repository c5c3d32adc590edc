#pragma once

#include <deque>
#include <memory>

#include "collab/NetEventRelay.h"

namespace collab {

class TalkBacklog;

/// The talk panels' service: registers 80 to 84, re-emits 81 to 84 and sends
/// chat lines on channel 2. Made late (at the contact panel's first paint):
/// what the backlog kept before is replayed, in order, when it starts.
class ITalkNetService : public NetEventRelay {
public:
    explicit ITalkNetService(std::shared_ptr<TalkBacklog> backlog = nullptr);
    void start(yake::net::IServiceHost& host) override;
    bool sendTalkEvent(const yake::net::NetEvent& event) const { return send(event); }

private:
    std::shared_ptr<TalkBacklog> backlog_;
};

/// Registered with the host at the program's start: registers the talk
/// factories and keeps up to 1,000 talk events that arrive while no talk
/// service listens (the login's client list comes long before the panel).
class TalkBacklog : public yake::net::IService {
public:
    static constexpr std::size_t kLimit = 1000;

    void start(yake::net::IServiceHost& host) override;
    void stop() override;
    /// Hands the kept events to `service` in order and keeps no more.
    void replayInto(NetEventRelay& service);
    std::size_t size() const { return kept_.size(); }

private:
    std::deque<yake::net::IServiceHost::EventPtr> kept_;
    bool keeping_ = true;
    yake::SignalConnectionGroup group_;
};

/// Registers the five talk factories on `connection`.
void registerTalkMessages(yake::net::INetEventConnection& connection);

} // namespace collab
