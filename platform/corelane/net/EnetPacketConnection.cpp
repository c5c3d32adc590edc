/*
 * Runs ENet packet connections for a client or a server. The public connection objects only post
 * or call work onto the network thread, where a shared EnetEndpoint does the ENet work and runs
 * the user handlers. Each sent packet carries an account that adds its size to its peer's unsent
 * count until ENet frees it, and a peer whose count passes maxUnsent is dropped. On a listening
 * host, an intercept screens datagrams from peers not yet trusted, counting the messages they
 * start and dropping a peer past the limit. Peer ids are kept in ENet's per-peer data: 0 for the
 * client's one peer, 1 upward on a server.
 */
#include "platform/corelane/net/EnetPacketConnection.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <unordered_map>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <enet/enet.h>

#include "platform/corelane/logger.h"
#include "platform/corelane/net/EndpointCalls.h"
#include "platform/corelane/net/EnetScreen.h"
#include "platform/corelane/net/Exception.h"
#include "platform/corelane/net/NetLog.h"
#include "platform/corelane/net/NetThread.h"

namespace yake {
namespace net {

namespace {
constexpr std::size_t kChannels = 4; // 0 files, 2 talk, 3 everything else

// What a queued packet counts against its peer until ENet frees it (sent, or
// acknowledged when reliable, or dropped with the peer).
struct PacketAccount {
    // Held by shared pointer, so the map stays alive for as long as any queued packet still counts
    // against it.
    std::shared_ptr<std::map<PeerId, std::size_t>> unsent;
    PeerId peer;
    std::size_t bytes;
};

void releaseAccount(ENetPacket* packet)
{
    auto* account = static_cast<PacketAccount*>(packet->userData);
    if (!account)
        return;
    // The entry is gone once the peer was forgotten or the endpoint closed, and then nothing is
    // taken off; otherwise the subtraction stops at 0, so 100 unsent less a 150-byte packet gives
    // 0.
    auto it = account->unsent->find(account->peer);
    if (it != account->unsent->end())
        it->second = it->second > account->bytes ? it->second - account->bytes : 0;
    // Cleared so that a second call on the same packet does nothing.
    packet->userData = nullptr;
    delete account;
}

// Listening hosts and the endpoints that screen what reaches them (network
// thread only).
std::unordered_map<ENetHost*, EnetEndpoint*>& screeners()
{
    // The intercept callback gets only the host, so this table leads from a host back to its
    // endpoint.
    static std::unordered_map<ENetHost*, EnetEndpoint*> hosts;
    return hosts;
}
} // namespace

/// State shared by the connection object and the network thread. ENet fields are
/// touched on the network thread only; handlers are swapped under a lock so that
/// stop() from another thread waits for a handler that is running.
class EnetEndpoint : public std::enable_shared_from_this<EnetEndpoint> {
public:
    explicit EnetEndpoint(bool client) : client_(client) {}

    // Handlers.
    std::recursive_mutex handlerMutex;
    IPacketConnection::PacketHandler onPacket;
    IPacketConnection::PeerHandler onJoined, onLeft;
    std::function<void()> onStarted, onFailed;
    // Set on the network thread when the client's connect event arrives and read by connected()
    // from any thread.
    std::atomic<bool> connected{false};

    // Source addresses of the connected peers, for any thread.
    mutable std::mutex ipMutex;
    std::map<PeerId, std::string> peerIps;

    std::string peerIp(PeerId id) const
    {
        std::lock_guard<std::mutex> lock(ipMutex);
        auto it = peerIps.find(id);
        // An unknown id, including one that has left, gives an empty string.
        return it == peerIps.end() ? std::string() : it->second;
    }

    void clearHandlers()
    {
        std::lock_guard<std::recursive_mutex> lock(handlerMutex);
        onPacket = nullptr;
        onJoined = onLeft = nullptr;
        onStarted = onFailed = nullptr;
    }

    template <class F, class... A>
    void invoke(F EnetEndpoint::*member, A&&... args)
    {
        // Held while the handler runs, so clearHandlers() from another thread waits for it;
        // recursive, so a handler may set handlers again on the same thread.
        std::lock_guard<std::recursive_mutex> lock(handlerMutex);
        F f = this->*member; // a copy: the handler may replace itself
        if (f)
            f(std::forward<A>(args)...);
    }

    // Network thread only.
    void open(ENetHost* host)
    {
        host_ = host;
        // The same limit that send() and sendToPeers() check before they post.
        host_->maximumPacketSize = kMaxPacketBytes;
        auto self = shared_from_this();
        // The registered callback holds a shared pointer to this endpoint and passes each event of
        // the host to handle().
        NetThread::instance().addHost(host_, [self](ENetEvent& e) { self->handle(e); });
    }

    void connectTo(const Address& address, std::uint32_t bandwidth, std::uint32_t timeoutMs)
    {
        // A client host has one peer slot; `bandwidth` is its incoming bandwidth, and 0 leaves the
        // outgoing bandwidth unlimited.
        ENetHost* host = enet_host_create(nullptr, 1, kChannels, bandwidth, 0);
        if (!host) {
            netLog("no socket for a client connection");
            invoke(&EnetEndpoint::onFailed);
            return;
        }
        ENetAddress a;
        // Only numeric addresses are accepted; a bad one fails before the host is registered, so
        // destroying the host is enough.
        if (enet_address_set_host_ip(&a, address.ip().c_str()) != 0) {
            enet_host_destroy(host);
            invoke(&EnetEndpoint::onFailed);
            return;
        }
        a.port = address.port();
        open(host);
        ENetPeer* peer = enet_host_connect(host_, &a, kChannels, 0);
        // The host is registered by now, so cleanup goes through close().
        if (!peer) {
            close();
            invoke(&EnetEndpoint::onFailed);
            return;
        }
        // The minimum is capped at 5000 ms and the maximum is timeoutMs: 8000 gives 5000 and 8000,
        // and 3000 gives 3000 and 3000; with 0, ENet's default timeouts stay.
        if (timeoutMs > 0)
            enet_peer_timeout(peer, 0, timeoutMs < 5000 ? timeoutMs : 5000, timeoutMs);
        // The client's one peer is id 0, the same id its connect event assigns.
        peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0));
    }

    bool listenOn(const Address& address, std::size_t maxClients)
    {
        ENetAddress a;
        if (enet_address_set_host_ip(&a, address.ip().c_str()) != 0)
            return false;
        a.port = address.port();
        ENetHost* host = enet_host_create(&a, maxClients, kChannels, 0, 0);
        if (!host)
            return false;
        open(host);
        // One screen per peer slot, indexed by the peer's position in host->peers; a client never
        // fills this, so screening and trust() do nothing there.
        screens_.assign(host->peerCount, Screen{});
        screeners()[host] = this;
        host->intercept = &EnetEndpoint::intercept;
        return true;
    }

    // Messages a peer not trusted yet may start; 0: no limit.
    std::atomic<std::size_t> untrustedMessages{0};

    void trust(PeerId id, bool trusted)
    {
        auto it = peers_.find(id);
        if (it == peers_.end() || screens_.empty())
            return;
        // A fresh Screen replaces the old one, so granting or withdrawing trust restarts the
        // peer's message count at zero.
        screens_[static_cast<std::size_t>(it->second - host_->peers)] = Screen{it->second->connectID, trusted};
    }

    void sendPacket(PeerId peer, ChannelId channel, const IPacketConnection::Bytes& data, bool reliable)
    {
        if (!host_)
            return;
        std::vector<PeerId> over;
        if (peer == kAllPeers) {
            for (auto& p : peers_)
                sendTo(p.first, p.second, channel, data, reliable, over);
        } else {
            auto it = peers_.find(peer);
            if (it != peers_.end())
                sendTo(it->first, it->second, channel, data, reliable, over);
        }
        // Overfull peers are dropped only after the loop, because dropOverfull() erases from
        // peers_ and would break the iteration.
        for (PeerId id : over)
            dropOverfull(id);
    }

    // The same bytes to several peers, encoded once by the caller.
    void sendPacketTo(const std::vector<PeerId>& peers, ChannelId channel, const IPacketConnection::Bytes& data,
                      bool reliable)
    {
        if (!host_)
            return;
        std::vector<PeerId> over;
        for (PeerId peer : peers) {
            auto it = peers_.find(peer);
            if (it != peers_.end())
                sendTo(it->first, it->second, channel, data, reliable, over);
        }
        for (PeerId id : over)
            dropOverfull(id);
    }

    // One packet per peer, so that each peer's unsent bytes are known; a peer
    // past the limit is put on `over`.
    void sendTo(PeerId id, ENetPeer* enetPeer, ChannelId channel, const IPacketConnection::Bytes& data, bool reliable,
                std::vector<PeerId>& over)
    {
        // ENet copies the bytes into the packet, so one buffer serves every peer.
        ENetPacket* packet = enet_packet_create(data.data(), data.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
        if (!packet)
            return;
        // The count is raised and the account attached before sending, so the free callback gives
        // back the same bytes whenever ENet releases the packet.
        std::size_t& unsent = (*unsent_)[id];
        unsent += data.size();
        packet->userData = new PacketAccount{unsent_, id, data.size()};
        packet->freeCallback = releaseAccount;
        // A packet ENet did not keep is destroyed here, and its free callback undoes the count, so
        // a failed send leaves unsent as it was.
        if (enet_peer_send(enetPeer, channel, packet) != 0 || packet->referenceCount == 0)
            enet_packet_destroy(packet);
        // The limit is checked after queueing: with a limit of 100 and 80 queued, a 30-byte packet
        // is still sent and then puts the peer on `over`.
        if (maxUnsent > 0 && unsent > maxUnsent)
            over.push_back(id);
    }

    // A peer that does not take what is sent to it: its queue goes and it
    // counts as left at once (its disconnect is never acknowledged).
    void dropOverfull(PeerId id)
    {
        auto it = peers_.find(id);
        if (it == peers_.end())
            return;
        logging::source_scope source(peerIp(id));
        netLog("peer " + std::to_string(id) + " disconnected: more than " + std::to_string(maxUnsent) +
               " bytes unsent");
        ENetPeer* p = it->second;
        // Erased before the disconnect, so a disconnect event ENet may raise later finds an
        // unknown id and does not run the left handler a second time; forget() runs it now.
        peers_.erase(it);
        clearScreen(p);
        enet_peer_disconnect(p, 0);
        forget(id);
    }

    // A refused peer: told once (unreliably) and reset, so that its place in
    // the host is free at once, whether or not it ever answers.
    void dropNow(PeerId id)
    {
        auto it = peers_.find(id);
        if (it == peers_.end())
            return;
        ENetPeer* p = it->second;
        // As in dropOverfull(), the peer leaves peers_ first, so it is announced as left only
        // once.
        peers_.erase(it);
        clearScreen(p);
        enet_peer_disconnect_now(p, 0);
        forget(id);
    }

    // Reads unsent_ without a lock, so only the network thread calls it;
    // EnetServerConnection::unsentBytes() reaches it through NetThread::call().
    std::size_t unsentBytes(PeerId id) const
    {
        auto it = unsent_->find(id);
        return it == unsent_->end() ? 0 : it->second;
    }

    // Bytes queued for one peer beyond which it is dropped; 0: no limit.
    std::atomic<std::size_t> maxUnsent{0};

    bool allSent() const
    {
        for (auto& p : peers_) {
            ENetPeer* peer = p.second;
            // Reliable commands that were sent but not yet acknowledged also count as unsent; with
            // no peers the answer is true.
            if (!enet_list_empty(&peer->outgoingCommands) || !enet_list_empty(&peer->sentReliableCommands))
                return false;
        }
        return true;
    }

    // A peer that left without a disconnect event: its left handler runs now.
    void forget(PeerId id)
    {
        // The log source is read before the peer's address is erased below.
        logging::source_scope source(peerIp(id));
        // Packets freed later find no entry and give back nothing.
        unsent_->erase(id);
        {
            std::lock_guard<std::mutex> lock(ipMutex);
            peerIps.erase(id);
        }
        invoke(&EnetEndpoint::onLeft, id);
    }

    void dropPeer(PeerId id)
    {
        auto it = peers_.find(id);
        // ENet sends what is already queued before it disconnects; the peer stays in peers_, so
        // the disconnect event then runs the left handler through handle().
        if (it != peers_.end())
            enet_peer_disconnect_later(it->second, 0);
    }

    void close()
    {
        if (!host_)
            return;
        // These peers are reset without the left handler running for them.
        for (auto& p : peers_)
            enet_peer_disconnect_now(p.second, 0);
        peers_.clear();
        unsent_->clear();
        {
            std::lock_guard<std::mutex> lock(ipMutex);
            peerIps.clear();
        }
        // Flushed so that the disconnect datagrams go out before the host is destroyed.
        enet_host_flush(host_);
        // Removed from the screen table and from the network thread while host_ is still valid.
        screeners().erase(host_);
        screens_.clear();
        NetThread::instance().removeHost(host_);
        enet_host_destroy(host_);
        host_ = nullptr;
        connected = false;
    }

private:
    // What a peer that is not trusted yet has started, counted per datagram
    // before ENet queues it: a flood of tiny messages, resent out of order,
    // would otherwise cost the network thread a walk of its queue each.
    struct Screen {
        explicit Screen(enet_uint32 id = 0, bool trust = false) : connectID(id), trusted(trust) {}
        enet_uint32 connectID;
        bool trusted;
        bool over = false; // past the limit: ignored until it is dropped
        StartedMessages started;
    };

    // A new connection in the peer's place starts with a fresh count.
    void clearScreen(const ENetPeer* peer)
    {
        const std::size_t index = static_cast<std::size_t>(peer - host_->peers);
        // Peers outside the screened slots are left alone, which covers every peer on a client,
        // whose screens_ is empty.
        if (index < screens_.size())
            screens_[index] = Screen{peer->connectID};
    }

    static int ENET_CALLBACK intercept(ENetHost* host, ENetEvent*)
    {
        auto it = screeners().find(host);
        // Returning 1 makes ENet drop the datagram; a host with no screening endpoint lets
        // everything through.
        return it != screeners().end() && it->second->ignore(host) ? 1 : 0;
    }

    // True when the datagram just received is to be ignored. Only what ENet
    // would take from an established peer is looked at; anything else is left
    // to ENet's own checks.
    bool ignore(ENetHost* host)
    {
        const std::size_t limit = untrustedMessages;
        const enet_uint8* data = host->receivedData;
        const std::size_t length = host->receivedDataLength;
        // A limit of 0 turns screening off, and fewer than two bytes cannot hold the header word.
        if (limit == 0 || length < 2)
            return false;
        enet_uint16 word = 0;
        std::memcpy(&word, data, sizeof word);
        word = ENET_NET_TO_HOST_16(word);
        // Masking the flag and session bits off the first header word leaves the index of the peer
        // the datagram is addressed to.
        const enet_uint16 index = word & ~(ENET_PROTOCOL_HEADER_FLAG_MASK | ENET_PROTOCOL_HEADER_SESSION_MASK);
        // An index that is not a screened slot, such as that of a connect request, is left to
        // ENet.
        if (index >= host->peerCount || index >= screens_.size())
            return false;
        ENetPeer* peer = &host->peers[index];
        // Only datagrams for a live slot that come from that slot's own address are counted, so
        // one naming the slot from another address is not charged to its peer.
        if (peer->state == ENET_PEER_STATE_DISCONNECTED || peer->state == ENET_PEER_STATE_ZOMBIE ||
            peer->address.host != host->receivedAddress.host || peer->address.port != host->receivedAddress.port)
            return false;
        Screen& s = screens_[index];
        // A different connectID means that a new connection has taken the slot, so its count
        // starts fresh.
        if (s.connectID != peer->connectID)
            s = Screen{peer->connectID};
        if (s.trusted)
            return false;
        if (s.over)
            return true;
        // Whether the host uses checksums is passed along because it changes the datagram's header
        // layout.
        countStartedMessages(data, length, host->checksum != nullptr, s.started, limit);
        if (s.started.messages <= limit)
            return false;
        s.over = true;
        auto self = shared_from_this();
        const enet_uint32 connectID = peer->connectID;
        // The drop is posted to run later on the network thread instead of inside ENet's handling
        // of this datagram; until then `over` makes every further datagram from the slot ignored.
        NetThread::instance().post(
            [self, host, peer, connectID, limit] { self->dropOverLimit(host, peer, connectID, limit); });
        return true;
    }

    // A peer past the untrusted limit goes like a refused one.
    void dropOverLimit(ENetHost* host, ENetPeer* peer, enet_uint32 connectID, std::size_t limit)
    {
        // Rechecked because the host may have closed or the slot passed to a new connection before
        // this ran; host_ is compared first, so a closed endpoint is never dereferenced.
        if (host != host_ || peer < host_->peers || peer >= host_->peers + host_->peerCount ||
            peer->connectID != connectID || peer->state == ENET_PEER_STATE_DISCONNECTED)
            return;
        auto it = peers_.find(idOf(peer));
        if (it == peers_.end() || it->second != peer) {
            enet_peer_reset(peer); // not announced yet: nobody knows of it
            return;
        }
        const PeerId id = it->first;
        logging::source_scope source(peerIp(id));
        netLog("peer " + std::to_string(id) + " dropped: more than " + std::to_string(limit) +
               " messages before it was trusted");
        dropNow(id);
    }

    static PeerId idOf(const ENetPeer* peer)
    {
        // The id kept in ENet's per-peer data: 0 for a client's peer, 1 upward on a server.
        return static_cast<PeerId>(reinterpret_cast<std::uintptr_t>(peer->data));
    }

    static std::string addressOf(const ENetPeer* peer)
    {
        char ip[64] = {};
        // An address that cannot be printed gives an empty string.
        if (enet_address_get_host_ip(&peer->address, ip, sizeof ip) != 0)
            ip[0] = '\0';
        return ip;
    }

    // Runs on the network thread for each event of this host; on connect the log source comes from
    // the peer itself, since peerIps gets its entry only below.
    void handle(ENetEvent& e)
    {
        // What this peer makes us log is counted against its address.
        logging::source_scope source(!e.peer                              ? std::string()
                                     : e.type == ENET_EVENT_TYPE_CONNECT ? addressOf(e.peer)
                                                                         : peerIp(idOf(e.peer)));
        switch (e.type) {
        case ENET_EVENT_TYPE_CONNECT: {
            // A server hands out ids 1, 2, 3 and so on in connect order, and a client's one peer
            // is always 0.
            PeerId id = client_ ? 0 : nextId_++;
            e.peer->data = reinterpret_cast<void*>(static_cast<std::uintptr_t>(id));
            peers_[id] = e.peer;
            // The slot may still hold the screen of its previous connection, so the count restarts
            // here.
            clearScreen(e.peer);
            {
                std::lock_guard<std::mutex> lock(ipMutex);
                peerIps[id] = addressOf(e.peer);
            }
            // A client sees onStarted before onJoined for its one peer.
            if (client_) {
                connected = true;
                invoke(&EnetEndpoint::onStarted);
            }
            invoke(&EnetEndpoint::onJoined, id);
            break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
            PeerId id = idOf(e.peer);
            // A peer already dropped by dropOverfull() or dropNow() is unknown here, so its left
            // handler, which has already run, is not run again.
            bool known = peers_.erase(id) > 0;
            clearScreen(e.peer);
            unsent_->erase(id);
            // For a client, an unknown peer means the connect attempt never completed.
            if (client_ && !known) {
                invoke(&EnetEndpoint::onFailed);
            } else if (known) {
                connected = false;
                invoke(&EnetEndpoint::onLeft, id);
            }
            std::lock_guard<std::mutex> lock(ipMutex);
            peerIps.erase(id);
            break;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
            // The bytes are copied and the ENet packet freed before the handler runs, so the
            // handler owns its data.
            IPacketConnection::Bytes bytes(e.packet->data, e.packet->data + e.packet->dataLength);
            enet_packet_destroy(e.packet);
            invoke(&EnetEndpoint::onPacket, idOf(e.peer), static_cast<ChannelId>(e.channelID), bytes);
            break;
        }
        case ENET_EVENT_TYPE_NONE:
            break;
        }
    }

    bool client_;
    ENetHost* host_ = nullptr;
    // Shared with every PacketAccount, which update it from ENet's free callback.
    std::shared_ptr<std::map<PeerId, std::size_t>> unsent_ = std::make_shared<std::map<PeerId, std::size_t>>();
    std::map<PeerId, ENetPeer*> peers_;
    std::vector<Screen> screens_; // by the peer's place in the host
    // Server ids start at 1, so none equals the client's id 0.
    PeerId nextId_ = 1;
};

template <class Interface>
EnetConnection<Interface>::EnetConnection(bool client) : endpoint_(std::make_shared<EnetEndpoint>(client))
{
    // Throws Exception when the network library cannot start, so no connection is built without
    // the network thread.
    endpoint::requireThread();
}

template <class Interface>
EnetConnection<Interface>::~EnetConnection()
{
    // After stop() no handler of this connection runs.
    stop();
}

template <class Interface>
void EnetConnection<Interface>::setPacketHandler(IPacketConnection::PacketHandler handler)
{
    endpoint::setHandler(*endpoint_, &EnetEndpoint::onPacket, std::move(handler));
}

template <class Interface>
void EnetConnection<Interface>::setPeerHandlers(IPacketConnection::PeerHandler joined,
                                                IPacketConnection::PeerHandler left)
{
    endpoint::setHandler(*endpoint_, &EnetEndpoint::onJoined, std::move(joined));
    endpoint::setHandler(*endpoint_, &EnetEndpoint::onLeft, std::move(left));
}

template <class Interface>
void EnetConnection<Interface>::send(PeerId peer, ChannelId channel, IPacketConnection::Bytes data, bool reliable)
{
    // An oversized packet is refused on the caller's thread with only a log line; the caller gets
    // no error.
    if (data.size() > kMaxPacketBytes) {
        netLog("packet of " + std::to_string(data.size()) + " bytes refused: larger than the limit");
        return;
    }
    // Moved into a shared pointer so that the posted lambda copies a pointer, not the bytes.
    auto shared = std::make_shared<IPacketConnection::Bytes>(std::move(data));
    auto ep = endpoint_;
    NetThread::instance().post([ep, peer, channel, shared, reliable] { ep->sendPacket(peer, channel, *shared, reliable); });
}

template <class Interface>
void EnetConnection<Interface>::sendToPeers(const std::vector<PeerId>& peers, ChannelId channel,
                                            const IPacketConnection::Bytes& data, bool reliable)
{
    if (data.size() > kMaxPacketBytes) {
        netLog("packet of " + std::to_string(data.size()) + " bytes refused: larger than the limit");
        return;
    }
    // Peers and bytes are copied once into a single shared pair, because the caller's references
    // end with this call.
    auto shared = std::make_shared<const std::pair<std::vector<PeerId>, IPacketConnection::Bytes>>(peers, data);
    auto ep = endpoint_;
    NetThread::instance().post(
        [ep, channel, shared, reliable] { ep->sendPacketTo(shared->first, channel, shared->second, reliable); });
}

template <class Interface>
bool EnetConnection<Interface>::waitUntilSent(int timeoutMs)
{
    return endpoint::waitUntilSent(endpoint_, timeoutMs);
}

template <class Interface>
void EnetConnection<Interface>::disconnect(PeerId peer)
{
    endpoint::disconnect(endpoint_, peer);
}

template <class Interface>
void EnetConnection<Interface>::disconnectNow(PeerId peer)
{
    auto ep = endpoint_;
    // dropNow() runs the left handler on the network thread at once instead of waiting for a
    // disconnect event.
    NetThread::instance().post([ep, peer] { ep->dropNow(peer); });
}

template <class Interface>
void EnetConnection<Interface>::stop()
{
    endpoint::stop(endpoint_);
}

// The template's members are defined only in this file, so both instantiations are emitted here.
template class EnetConnection<IClientPacketConnection>;
template class EnetConnection<IServerPacketConnection>;

void EnetClientConnection::subscribeToConnectionStarted(std::function<void()> handler)
{
    endpoint::setHandler(*endpoint_, &EnetEndpoint::onStarted, std::move(handler));
}

void EnetClientConnection::subscribeToConnectionFailed(std::function<void()> handler)
{
    endpoint::setHandler(*endpoint_, &EnetEndpoint::onFailed, std::move(handler));
}

void EnetClientConnection::connect(const Address& address, std::uint32_t bandwidth, std::uint32_t timeoutMs)
{
    auto ep = endpoint_;
    // Returns at once; the outcome comes through the started or failed handler.
    NetThread::instance().post([ep, address, bandwidth, timeoutMs] { ep->connectTo(address, bandwidth, timeoutMs); });
}

bool EnetClientConnection::connected() const
{
    return endpoint_->connected;
}

std::string EnetServerConnection::peerIp(PeerId peer) const
{
    return endpoint_->peerIp(peer);
}

void EnetServerConnection::limitUntrusted(std::size_t messages)
{
    // Atomic and read by ignore() for each datagram, so a new limit applies from the next one.
    endpoint_->untrustedMessages = messages;
}

void EnetServerConnection::trust(PeerId peer, bool trusted)
{
    auto ep = endpoint_;
    NetThread::instance().post([ep, peer, trusted] { ep->trust(peer, trusted); });
}

EnetServerConnection::EnetServerConnection() : EnetConnection(false)
{
    // Only the server sets a default limit; a client's maxUnsent stays 0, meaning no limit.
    endpoint_->maxUnsent = kDefaultMaxUnsentBytes;
}

void EnetServerConnection::setMaxUnsentBytes(std::size_t bytes)
{
    endpoint_->maxUnsent = bytes;
}

std::size_t EnetServerConnection::unsentBytes(PeerId peer) const
{
    std::size_t n = 0;
    auto ep = endpoint_;
    // Blocks until the network thread answers; if the call fails, 0 is returned.
    NetThread::instance().call([&] { n = ep->unsentBytes(peer); });
    return n;
}

bool EnetServerConnection::listen(const Address& address, std::size_t maxClients)
{
    bool ok = false;
    auto ep = endpoint_;
    // Blocks for the result; a failed call to the network thread counts as a failed listen.
    if (!NetThread::instance().call([&] { ok = ep->listenOn(address, maxClients); }))
        return false;
    return ok;
}

} // namespace net
} // namespace yake
