/*
 * Runs the server's network side. onStart checks the address, opens a listener for events on
 * kEventPort and one for files on the next port, wraps each in GuardedConnection so
 * ConnectionGuard sees every join, leave and packet first, then joins both into one event
 * connection that pairs peers as the server. A watchdog thread wakes every 200 ms to sweep
 * unpaired and idle files and to drop peers that have not logged in within the window. offThread
 * runs slow per-peer work on a WorkPool; while a peer has work pending, its later events wait in
 * waiting_ and are replayed in order once finishWork brings its busy count to zero. orderMutex_
 * guards present_, busy_, waiting_ and waitingBytes_, and life_ stops late results from running
 * after onStop.
 */
#include "tools/collab_server/CollabServer.h"

#include "collab/INetClientHost.h"
#include "collab/LogInMessages.h"
#include "platform/corelane/logger.h"
#include "platform/corelane/net/Exception.h"
#include "platform/corelane/net/FileService.h"
#include "platform/corelane/net/Net.h"
#include "platform/corelane/net/NetEventConnection.h"
#include "platform/corelane/net/NetThread.h"

namespace collab_server {

namespace {
const char* const kChannel = "CollabServer";

using yake::net::IPacketConnection;
using yake::net::IServerPacketConnection;
using yake::net::PeerId;

/// A listening connection whose joins and leaves are first shown to the server
/// (to admit or refuse the peer), whatever handlers its user installs.
class GuardedConnection : public IServerPacketConnection {
public:
    using Hook = std::function<void(PeerId)>;
    /// Asked before each packet is handed on: false drops it.
    using PacketHook = std::function<bool(PeerId)>;

    GuardedConnection(std::shared_ptr<IServerPacketConnection> inner, Hook joined, Hook left, PacketHook packet)
        : inner_(std::move(inner)), joined_(std::move(joined)), left_(std::move(left)), packet_(std::move(packet))
    {
        // The guard hooks go in at construction, so peers that join before any user handler is set
        // are still admitted or refused.
        inner_->setPeerHandlers(joined_, left_);
    }

    bool listen(const yake::net::Address& address, std::size_t maxClients) override
    {
        return inner_->listen(address, maxClients);
    }
    std::string peerIp(PeerId peer) const override { return inner_->peerIp(peer); }
    void limitUntrusted(std::size_t messages) override { inner_->limitUntrusted(messages); }
    void trust(PeerId peer, bool trusted) override { inner_->trust(peer, trusted); }
    void setPacketHandler(PacketHandler handler) override
    {
        // A null handler is passed through, which also removes the packet hook.
        if (!handler) {
            inner_->setPacketHandler(nullptr);
            return;
        }
        PacketHook admit = packet_;
        inner_->setPacketHandler([admit, handler](PeerId peer, yake::net::ChannelId channel, Bytes& bytes) {
            if (admit(peer))
                handler(peer, channel, bytes);
        });
    }
    void setPeerHandlers(PeerHandler joined, PeerHandler left) override
    {
        Hook j = joined_, l = left_;
        // On a join the guard runs before the user's handler; on a leave it runs after it, so the
        // guard's record of the peer lasts through the user's leave handling.
        inner_->setPeerHandlers(
            [j, joined](PeerId peer) {
                j(peer);
                if (joined)
                    joined(peer);
            },
            [l, left](PeerId peer) {
                if (left)
                    left(peer);
                l(peer);
            });
    }
    void send(PeerId peer, yake::net::ChannelId channel, Bytes data, bool reliable) override
    {
        inner_->send(peer, channel, std::move(data), reliable);
    }
    void sendToPeers(const std::vector<PeerId>& peers, yake::net::ChannelId channel, const Bytes& data,
                     bool reliable) override
    {
        inner_->sendToPeers(peers, channel, data, reliable);
    }
    bool waitUntilSent(int timeoutMs) override { return inner_->waitUntilSent(timeoutMs); }
    void disconnect(PeerId peer) override { inner_->disconnect(peer); }
    void disconnectNow(PeerId peer) override { inner_->disconnectNow(peer); }
    void stop() override { inner_->stop(); }
    bool paced() const override { return inner_->paced(); }
    bool sendQueueFull(PeerId peer) const override { return inner_->sendQueueFull(peer); }
    void setDrainedHandler(PeerHandler handler) override { inner_->setDrainedHandler(std::move(handler)); }

private:
    std::shared_ptr<IServerPacketConnection> inner_;
    Hook joined_, left_;
    PacketHook packet_;
};

// A login or a registration: what a client comes for, worth its pending slot.
bool worthASlot(const yake::net::NetEvent& e)
{
    // A register request always counts; a login counts only when its action is 1.
    if (e.id() == collab::kRegisterRequest)
        return true;
    const auto* login = e.id() == collab::kLogInRequest ? dynamic_cast<const collab::c2sEvtLogInMsg*>(&e) : nullptr;
    return login && login->action == 1;
}

const char* portName(ConnectionGuard::Port port)
{
    return port == ConnectionGuard::Port::Events ? "event" : "file";
}

} // namespace

CollabServer::CollabServer(std::string address, ConnectionGuard::Limits limits)
    : address_(std::move(address)), guard_(limits), factory_([] { return yake::net::createServerPacketConnection(); }),
      fileFactory_([] { return yake::net::createStreamServerConnection(yake::net::FileService::kMaxFilePacketBytes); })
{
}

std::shared_ptr<IServerPacketConnection> CollabServer::guarded(std::shared_ptr<IServerPacketConnection> inner,
                                                               ConnectionGuard::Port port)
{
    // The hooks hold a raw pointer, because they are stored in the wrapper that owns `inner`, and
    // a shared_ptr there would keep it alive through itself.
    IServerPacketConnection* raw = inner.get();
    auto joined = [this, raw, port](PeerId peer) {
        const std::string ip = raw->peerIp(peer);
        // Admission may push out an older peer that has not logged in, possibly on the other port,
        // so that peer is disconnected through the listener of its own port.
        const auto admission = guard_.admit(port, peer, ip, ConnectionGuard::Clock::now());
        if (!admission) {
            collab::logInfo(kChannel, std::string(portName(port)) + " peer " + std::to_string(peer) + " from " + ip +
                                          " refused: too many connections that have not logged in.");
            raw->disconnectNow(peer);
            return;
        }
        if (admission.displacing) {
            const auto& gone = admission.displaced;
            yake::logging::source_scope source(admission.displacedIp);
            collab::logInfo(kChannel, std::string(portName(gone.port)) + " peer " + std::to_string(gone.peer) +
                                          " from " + admission.displacedIp +
                                          " dropped: it gave way to a new connection (too many that have not "
                                          "logged in).");
            // The shared_ptr is copied so the listener stays alive for this call even if onStop
            // resets the member meanwhile.
            if (auto connection = gone.port == ConnectionGuard::Port::Events ? eventPackets_ : filePackets_)
                connection->disconnectNow(gone.peer);
        }
    };
    auto left = [this, port](PeerId peer) { guard_.left(port, peer); };
    // A connection that has not logged in and sends much is dropped: no client
    // sends more than a few requests before its login is answered.
    auto packet = [this, raw, port](PeerId peer) {
        // received() turns false once the peer has sent more than packetsBeforeLogin packets
        // without logging in.
        if (guard_.received(port, peer))
            return true;
        collab::logInfo(kChannel, std::string(portName(port)) + " peer " + std::to_string(peer) +
                                      " dropped: more than " + std::to_string(guard_.limits().packetsBeforeLogin) +
                                      " packets before a login.");
        raw->disconnectNow(peer);
        return false;
    };
    return std::make_shared<GuardedConnection>(std::move(inner), joined, left, packet);
}

void CollabServer::markLoggedIn(PeerId peer)
{
    guard_.loggedIn(peer, ConnectionGuard::Clock::now());
    // trust() lifts the limit on untrusted messages set in onStart; markLoggedOut puts it back.
    if (auto connection = eventPackets_)
        connection->trust(peer, true);
}

void CollabServer::markLoggedOut(PeerId peer)
{
    guard_.loggedOut(peer, ConnectionGuard::Clock::now());
    if (auto connection = eventPackets_)
        connection->trust(peer, false);
}

void CollabServer::watch()
{
    std::unique_lock<std::mutex> lock(watchMutex_);
    while (watching_) {
        // The wait ends on the 200 ms timeout or on onStop's notify, and watching_ is checked
        // again after it.
        watchWake_.wait_for(lock, std::chrono::milliseconds(200));
        if (!watching_)
            break;
        // The lock is released during the sweep, so onStop can clear watching_ without waiting for
        // a whole pass.
        lock.unlock();
        if (auto events = events_) {
            events->sweepUnpaired();
            events->sweepIdleFiles();
        }
        // A login still being hashed is no idle connection: its address waits.
        std::vector<yake::net::PeerId> busy;
        {
            // busy_ is copied under orderMutex_ and the lock is dropped before peerIp() is called
            // for each peer.
            std::lock_guard<std::mutex> order(orderMutex_);
            for (const auto& b : busy_)
                busy.push_back(b.first);
        }
        std::set<std::string> answering;
        for (auto peer : busy)
            answering.insert(peerIp(peer));
        // Addresses in `answering` still have a login being hashed, so overdue() passes over them.
        for (const auto& c : guard_.overdue(ConnectionGuard::Clock::now(), answering)) {
            auto connection = c.port == ConnectionGuard::Port::Events ? eventPackets_ : filePackets_;
            yake::logging::source_scope source(connection ? connection->peerIp(c.peer) : std::string());
            collab::logInfo(kChannel, std::string(portName(c.port)) + " peer " + std::to_string(c.peer) +
                                          " dropped: not logged in within the login window.");
            if (connection)
                connection->disconnectNow(c.peer);
        }
        lock.lock();
    }
}

CollabServer::~CollabServer()
{
    stop();
}

bool CollabServer::onStart()
{
    // The address is checked before the network library is started, so a bad address leaves
    // nothing to stop.
    if (!yake::net::Address::isPlainIp(address_)) {
        error_ = "not a plain IP address: '" + address_ + "'";
        return false;
    }
    try {
        if (!yake::net::initialize()) {
            error_ = "the network library could not be started";
            return false;
        }
        // Wrapping happens before listen(), so the very first join already passes through the
        // guard.
        eventPackets_ = guarded(factory_(), ConnectionGuard::Port::Events);
        eventPackets_->limitUntrusted(guard_.limits().messagesArrivingBeforeLogin);
        filePackets_ = guarded(fileFactory_(), ConnectionGuard::Port::Files);
        yake::net::Address eventAddress(address_, kEventPort);
        // The file port is always the event port plus one.
        yake::net::Address fileAddress(address_, kEventPort + 1);
        if (!eventPackets_->listen(eventAddress, kMaxClients) || !filePackets_->listen(fileAddress, kMaxClients)) {
            error_ = "cannot listen on " + eventAddress.toString() + " and " + fileAddress.toString() +
                     " (is another server running?)";
            // onStop releases whatever was already created.
            onStop();
            return false;
        }
        // life_ and the pool exist before events start, so offThread always finds them once events
        // arrive.
        life_ = std::make_shared<Life>();
        pool_ = std::make_unique<WorkPool>(workers_);
        events_ = yake::net::createEventConnection();
        events_->setEventHandler([this](const EventPtr& e, yake::net::ChannelId channel, yake::net::PeerId peer) {
            collab::logInfo(kChannel, "peer " + std::to_string(peer) + " sent event (" + std::to_string(e->id()) +
                                          ") on channel " + std::to_string(channel) + ".");
            // An event that counts for a slot tells the guard the peer has spoken; deferred() then
            // either queues it or lets it be dispatched now.
            if (worthASlot(*e))
                guard_.heard(ConnectionGuard::Port::Events, peer);
            if (!deferred(e, channel, peer))
                dispatchNetEvent(e, channel, peer);
        });
        events_->setPeerHandlers(
            [this](yake::net::PeerId peer) {
                collab::logInfo(kChannel, "peer " + std::to_string(peer) + " connected.");
                std::lock_guard<std::mutex> lock(orderMutex_);
                // finishWork reads present_ to decide whether an answer still has a peer to go to.
                present_.insert(peer);
            },
            [this](yake::net::PeerId peer) {
                collab::logInfo(kChannel, "peer " + std::to_string(peer) + " left.");
                {
                    std::lock_guard<std::mutex> lock(orderMutex_);
                    present_.erase(peer);
                    waiting_.erase(peer);
                    waitingBytes_.erase(peer);
                }
                // The peerLeft_ signal fires after the peer's queued events are gone.
                peerLeft_(peer);
            });
        events_->addConnection(eventPackets_);
        events_->addConnection(filePackets_);
        events_->setPairing(yake::net::INetEventConnection::Pairing::Server);
        events_->setPairWithin(static_cast<int>(guard_.limits().pairWithin.count()));
        // A file peer that pairs with an event peer counts as heard on the file port.
        events_->setPairedHandler([this](PeerId filePeer) { guard_.heard(ConnectionGuard::Port::Files, filePeer); });
        events_->start();
        {
            std::lock_guard<std::mutex> lock(watchMutex_);
            // watching_ is set before the thread starts, so watch() does not see it false and
            // return at once.
            watching_ = true;
        }
        watchdog_ = std::thread([this] { watch(); });
        collab::logInfo(kChannel, "listening on " + eventAddress.toString() + " (events) and " +
                                      fileAddress.toString() + " (files).");
        return true;
    } catch (const yake::net::Exception& e) {
        error_ = e.what();
        onStop();
        return false;
    }
}

void CollabServer::onStop()
{
    if (life_) {
        // Marking Life dead under its mutex first makes any result posted to NetThread afterwards
        // return without calling done.
        std::lock_guard<std::mutex> lock(life_->mutex);
        life_->alive = false;
    }
    pool_.reset();
    {
        std::lock_guard<std::mutex> lock(orderMutex_);
        present_.clear();
        busy_.clear();
        waiting_.clear();
        waitingBytes_.clear();
    }
    {
        std::lock_guard<std::mutex> lock(watchMutex_);
        watching_ = false;
    }
    watchWake_.notify_all();
    // The watchdog is joined before the connections are reset, because it uses events_ and the
    // packet listeners.
    if (watchdog_.joinable())
        watchdog_.join();
    if (events_) {
        events_->stop();
        events_.reset();
    }
    if (eventPackets_) {
        eventPackets_->stop();
        eventPackets_.reset();
    }
    if (filePackets_) {
        filePackets_->stop();
        filePackets_.reset();
    }
}

bool CollabServer::send(yake::net::PeerId peer, const yake::net::NetEvent& event, yake::net::ChannelId channel)
{
    auto events = events_;
    // events_ is copied, so a concurrent onStop cannot reset it halfway through this call.
    return events && events->sendEvent(event, yake::net::SendOptions().setChannel(channel).setPeerId(peer));
}

bool CollabServer::sendToPeers(const std::vector<yake::net::PeerId>& peers, const yake::net::NetEvent& event,
                               yake::net::ChannelId channel)
{
    // Encoded once, one packet shared by all.
    auto packets = eventPackets_;
    yake::net::IPacketConnection::Bytes bytes;
    // False when the server is not started or the event cannot be encoded; otherwise it is sent
    // reliably to every listed peer.
    if (!packets || !events_ || !yake::net::NetEventConnection::encode(event, bytes))
        return false;
    packets->sendToPeers(peers, channel, bytes, true);
    return true;
}

std::string CollabServer::peerIp(yake::net::PeerId peer) const
{
    auto packets = eventPackets_;
    return packets ? packets->peerIp(peer) : std::string();
}

bool CollabServer::offThread(yake::net::PeerId peer, std::function<void()> work, std::function<void()> done)
{
    // With no pool or no threads, the work and then done run here at once, and nothing is queued.
    if (!pool_ || pool_->threads() == 0) {
        work();
        done();
        return true;
    }
    bool first;
    {
        std::lock_guard<std::mutex> lock(orderMutex_);
        // busy_ counts pending jobs per peer; only the first one tells the guard the peer is
        // working.
        first = ++busy_[peer] == 1;
    }
    if (first)
        guard_.working(peer, true);
    auto life = life_;
    // The job runs on a pool thread; done is posted back to the network thread and runs only while
    // Life says the server is alive.
    auto job = [this, life, peer, work = std::move(work), done = std::move(done)]() mutable {
        work();
        yake::net::NetThread::instance().post([this, life, peer, done = std::move(done)] {
            std::lock_guard<std::mutex> lock(life->mutex);
            if (!life->alive)
                return;
            yake::logging::source_scope source(peerIp(peer));
            finishWork(peer, done);
        });
    };
    // Work is submitted under the peer's IP. When the pool refuses it, the busy count taken above
    // is given back.
    const bool queued = pool_->submit(peerIp(peer), std::move(job));
    if (!queued) {
        std::lock_guard<std::mutex> lock(orderMutex_);
        auto it = busy_.find(peer);
        if (it != busy_.end() && --it->second <= 0)
            busy_.erase(it);
    }
    return queued;
}

void CollabServer::finishWork(yake::net::PeerId peer, const std::function<void()>& done)
{
    bool here;
    {
        std::lock_guard<std::mutex> lock(orderMutex_);
        here = present_.count(peer) > 0;
    }
    // The answer is delivered only if the peer is still connected; otherwise it is logged and
    // dropped.
    if (here)
        done();
    else
        collab::logInfo(kChannel, "peer " + std::to_string(peer) + " left before its answer was ready.");
    bool idle = false;
    {
        std::lock_guard<std::mutex> lock(orderMutex_);
        auto it = busy_.find(peer);
        if (it != busy_.end() && --it->second <= 0) {
            busy_.erase(it);
            idle = true;
        }
    }
    if (idle)
        guard_.working(peer, false);
    // Once the busy count reaches zero, the guard stops treating the peer as working and its
    // queued events are replayed.
    runWaiting(peer);
}

bool CollabServer::deferred(const EventPtr& e, yake::net::ChannelId channel, yake::net::PeerId peer)
{
    {
        std::lock_guard<std::mutex> lock(orderMutex_);
        // A peer that is neither busy nor has a queue goes straight to dispatch. A non-empty queue
        // keeps new events behind older ones even while it is being replayed.
        if (!busy_.count(peer) && !waiting_.count(peer))
            return false;
    }
    // Rare (a client waits for its login's answer): its size is worth an encoding.
    yake::net::IPacketConnection::Bytes bytes;
    // The event is encoded only to measure its size against kMaxWaitingBytes.
    yake::net::NetEventConnection::encode(*e, bytes);
    std::lock_guard<std::mutex> lock(orderMutex_);
    auto& queue = waiting_[peer];
    std::size_t& total = waitingBytes_[peer];
    // An event past either cap is logged and dropped; true is still returned, so it is not
    // dispatched either.
    if (queue.size() >= kMaxWaitingEvents || total + bytes.size() > kMaxWaitingBytes) {
        collab::logInfo(kChannel, "peer " + std::to_string(peer) + ": event (" + std::to_string(e->id()) +
                                      ") dropped: too much waiting for an answer.");
    } else {
        queue.push_back({e, channel, bytes.size()});
        total += bytes.size();
    }
    return true;
}

void CollabServer::runWaiting(yake::net::PeerId peer)
{
    for (;;) {
        Waiting next;
        {
            std::lock_guard<std::mutex> lock(orderMutex_);
            auto it = waiting_.find(peer);
            // If a replayed event started new work, the peer is busy again and the rest stays
            // queued. For example, with [A, B] queued, A calls offThread, the loop stops, and B
            // waits for finishWork.
            if (busy_.count(peer) || it == waiting_.end())
                return;
            if (it->second.empty()) {
                waiting_.erase(it);
                waitingBytes_.erase(peer);
                return;
            }
            next = std::move(it->second.front());
            it->second.pop_front();
            waitingBytes_[peer] -= next.bytes;
        }
        // Dispatch runs outside orderMutex_, because it may call offThread or deferred, which take
        // that lock.
        dispatchNetEvent(next.event, next.channel, peer);
    }
}

boost::signals2::connection CollabServer::connectPeerLeft(std::function<void(yake::net::PeerId)> handler)
{
    // The returned connection lets the caller disconnect the handler from the peer-left signal.
    return peerLeft_.connect(std::move(handler));
}

} // namespace collab_server
