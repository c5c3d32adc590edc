#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "platform/corelane/net/IServerPacketConnection.h"
#include "platform/corelane/net/IServiceHost.h"
#include "tools/collab_server/ConnectionGuard.h"
#include "tools/collab_server/WorkPool.h"

namespace collab_server {

/// The loopback collaboration server: listens for events on port 40000 and files
/// on 40001 of one address, logs each event and routes it to the services that
/// subscribed to its id and channel. Everything runs on the network thread
/// but slow work (password hashing), which runs on a few workers; while a
/// connection waits for such work its later events wait too, so answers keep
/// the order of the requests. Connections that have not logged in are limited
/// and dropped after the login window (see ConnectionGuard and PROTOCOL.md).
class CollabServer : public yake::net::IServiceHost {
public:
    static constexpr std::uint16_t kEventPort = 40000;
    /// Connections per port: logged-in clients plus the pending ones.
    static constexpr std::size_t kMaxClients = 1024;

    using ConnectionFactory = std::function<std::shared_ptr<yake::net::IServerPacketConnection>()>;

    explicit CollabServer(std::string address, ConnectionGuard::Limits limits = ConnectionGuard::Limits());
    ~CollabServer() override;

    /// Threads for slow work (default 4); 0 runs it at once on the network
    /// thread (tests, fuzzing). Set before start.
    void setWorkers(std::size_t workers) { workers_ = workers; }
    /// Events (and their bytes) a connection may have waiting behind its slow
    /// work; later ones are dropped. A client waits for its login's answer.
    static constexpr std::size_t kMaxWaitingEvents = 64;
    static constexpr std::size_t kMaxWaitingBytes = 4u << 20;

    /// Runs `work` on a worker, then `done` on the network thread, unless the
    /// event connection `peer` left meanwhile. The peer's later events wait
    /// until then. The workers take the source addresses in turn; false
    /// (nothing runs) when the queue of the peer's address or all queues are
    /// full (WorkPool::Limits).
    bool offThread(yake::net::PeerId peer, std::function<void()> work, std::function<void()> done);
    /// The source address of an event connection ("" when unknown).
    std::string peerIp(yake::net::PeerId peer) const;

    /// Where the two listening connections come from, events first (by
    /// default the network library's: ENet for events, TCP for files); set
    /// before start.
    void setConnectionFactory(ConnectionFactory factory)
    {
        factory_ = factory;
        fileFactory_ = std::move(factory);
    }

    /// The login service reports logins and logouts of event connections.
    void markLoggedIn(yake::net::PeerId peer);
    void markLoggedOut(yake::net::PeerId peer);
    const ConnectionGuard& guard() const { return guard_; }

    /// The event connection of the running server (empty before the start).
    std::shared_ptr<yake::net::INetEventConnection> eventConnection() const { return events_; }
    /// Sends one event to one peer on channel 3 (talk uses 2).
    bool send(yake::net::PeerId peer, const yake::net::NetEvent& event, yake::net::ChannelId channel = 3);
    /// The same event to several peers, encoded once.
    bool sendToPeers(const std::vector<yake::net::PeerId>& peers, const yake::net::NetEvent& event,
                     yake::net::ChannelId channel = 3);
    /// Handlers for a client that went away (disconnect or time-out).
    boost::signals2::connection connectPeerLeft(std::function<void(yake::net::PeerId)> handler);

    const std::string& lastError() const { return error_; }

protected:
    bool onStart() override;
    void onStop() override;

private:
    std::shared_ptr<yake::net::IServerPacketConnection> guarded(std::shared_ptr<yake::net::IServerPacketConnection> inner,
                                                                ConnectionGuard::Port port);
    void watch();
    // Slow work of `peer` finished: `done` (while it is connected), then its waiting events.
    void finishWork(yake::net::PeerId peer, const std::function<void()>& done);
    // True when the event must wait behind the peer's slow work (it is kept).
    bool deferred(const EventPtr& e, yake::net::ChannelId channel, yake::net::PeerId peer);
    void runWaiting(yake::net::PeerId peer);

    struct Life {
        std::mutex mutex;
        bool alive = true;
    };
    struct Waiting {
        EventPtr event;
        yake::net::ChannelId channel;
        std::size_t bytes;
    };

    std::string address_;
    ConnectionGuard guard_;
    ConnectionFactory factory_;
    ConnectionFactory fileFactory_;
    std::thread watchdog_;
    std::mutex watchMutex_;
    std::condition_variable watchWake_;
    bool watching_ = false;
    std::string error_;
    std::shared_ptr<yake::net::IServerPacketConnection> eventPackets_;
    std::shared_ptr<yake::net::IServerPacketConnection> filePackets_;
    std::shared_ptr<yake::net::INetEventConnection> events_;
    boost::signals2::signal<void(yake::net::PeerId)> peerLeft_;
    std::size_t workers_ = 4;
    std::unique_ptr<WorkPool> pool_;
    std::shared_ptr<Life> life_;
    // Event peers, those with slow work running (how many jobs) and their waiting events.
    mutable std::mutex orderMutex_;
    std::set<yake::net::PeerId> present_;
    std::map<yake::net::PeerId, int> busy_;
    std::map<yake::net::PeerId, std::deque<Waiting>> waiting_;
    std::map<yake::net::PeerId, std::size_t> waitingBytes_;
};

} // namespace collab_server
