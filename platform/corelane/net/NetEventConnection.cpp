/*
 * Carries typed events over one packet connection and, optionally, files over a second, and pairs
 * a client's two connections with a token the server issues. An incoming event packet goes through
 * onControl, which consumes pairing requests and replies, then through decode, which builds the
 * event with the factory of its first byte, and then to the handler. An outgoing event is encoded
 * on the caller's thread and queued on the events connection. mutex_ guards the connections,
 * handlers, factories and file settings, and pairMutex_ guards the pairing tables; each method
 * here takes them one after the other, never nested. File settings given before start are kept in
 * pending fields and handed to the FileService that start creates.
 */
#include "platform/corelane/net/NetEventConnection.h"

#include "platform/corelane/logger.h"
#include "platform/corelane/net/IClientPacketConnection.h"
#include "platform/corelane/net/IServerPacketConnection.h"
#include "platform/corelane/net/NetLog.h"

#include <random>

namespace yake {
namespace net {

// Detaches the handlers that capture this before the object goes away; if start never ran, stop
// does nothing.
NetEventConnection::~NetEventConnection()
{
    stop();
}

void NetEventConnection::registerEventFactory(NetEvent::id_type id, Creator creator, Destroyer destroyer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // A later registration overwrites an earlier one for the same id; decode copies the factory
    // under the lock, so an event already being built keeps the old one.
    factories_[id] = Factory{std::move(creator), std::move(destroyer)};
}

void NetEventConnection::setEventHandler(EventHandler handler)
{
    std::lock_guard<std::mutex> lock(mutex_);
    handler_ = std::move(handler);
}

void NetEventConnection::setPeerHandlers(IPacketConnection::PeerHandler joined, IPacketConnection::PeerHandler left)
{
    std::lock_guard<std::mutex> lock(mutex_);
    joined_ = std::move(joined);
    left_ = std::move(left);
}

// The order of calls decides the roles: the first connection becomes the events connection, the
// second the files connection, and any further one is ignored.
void NetEventConnection::addConnection(std::shared_ptr<IPacketConnection> connection)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!events_)
        events_ = std::move(connection);
    else if (!files_)
        files_ = std::move(connection);
}

void NetEventConnection::start()
{
    // Handlers are installed outside our lock: the packet connections call them
    // under a lock of their own, and the handlers take ours.
    std::shared_ptr<IPacketConnection> events, files;
    FileService* fs = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // A second start, or a start with no events connection, returns without effect; only stop
        // clears started_.
        if (started_ || !events_)
            return;
        started_ = true;
        events = events_;
        files = files_;
        if (files_) {
            // The file service exists only when a second connection was added. It receives the
            // settings stored while none existed, with each callback wrapped so that on the server
            // it reports event peers instead of file peers.
            fileService_ = std::make_unique<FileService>(files_);
            fileService_->setup(pendingFolders_, toEventPeers(pendingSent_), toEventPeers(pendingReceived_),
                                pendingWindow_);
            fileService_->setAcceptHook(toEventPeers(pendingAccept_));
            fileService_->setReceiveFolderHook(toEventPeers(pendingReceiveFolder_));
            fileService_->setDroppedHook(toEventPeers(pendingDropped_));
            fileService_->setIdleLimit(pendingIdleMs_);
            fileService_->setMinProgress(pendingMinBytes_, pendingMinMs_);
            fileService_->setLiveRate(pendingLiveBytes_, pendingLiveWindowMs_);
            fs = fileService_.get();
        }
    }
    // These handlers capture this; stop, which the destructor also runs, replaces them with empty
    // ones.
    events->setPacketHandler([this](PeerId peer, ChannelId channel, IPacketConnection::Bytes& bytes) {
        onEventPacket(peer, channel, bytes);
    });
    events->setPeerHandlers(
        [this](PeerId peer) {
            // The user handler is copied under the lock and called outside it, so a handler that
            // calls back into this object does not block on mutex_, which is not recursive.
            IPacketConnection::PeerHandler h;
            {
                std::lock_guard<std::mutex> l(mutex_);
                h = joined_;
            }
            if (h)
                h(peer);
        },
        [this](PeerId peer) {
            IPacketConnection::PeerHandler h;
            {
                std::lock_guard<std::mutex> l(mutex_);
                h = left_;
            }
            // The pairing bookkeeping is undone before the user hears of the departure, so the
            // user handler already sees the pair as gone.
            onEventPeerLeft(peer);
            if (h)
                h(peer);
        });
    if (files) {
        files->setPacketHandler([this](PeerId peer, ChannelId, IPacketConnection::Bytes& bytes) { onFilePacket(peer, bytes); });
        files->setPeerHandlers([this](PeerId peer) { onFilePeerJoined(peer); },
                               [this, fs](PeerId peer) {
                                   // The file service learns of the lost peer first;
                                   // onFilePeerLeft then drops the pair and disconnects the
                                   // partner event peer.
                                   fs->onPeerLeft(peer);
                                   onFilePeerLeft(peer);
                               });
    }
    bool client;
    {
        std::lock_guard<std::mutex> lock(pairMutex_);
        client = pairing_ == Pairing::Client;
    }
    if (client) {
        // The file connection may have come up before its handler was installed.
        auto fileClient = std::dynamic_pointer_cast<IClientPacketConnection>(files);
        if (fileClient && fileClient->connected()) {
            std::lock_guard<std::mutex> lock(pairMutex_);
            fileJoined_ = true;
        }
        // A client asks for its token at start: the two bytes kControl, 0 on channel 3 form the
        // request that the server's onControl answers with kControl, 1 and the token.
        events->send(kAllPeers, 3, IPacketConnection::Bytes{kControl, 0}, true);
        // Covers the case where the token and the file connection are both already present;
        // otherwise whichever of onControl and onFilePeerJoined comes later sends the pair packet.
        sendPairIfReady();
    }
}

void NetEventConnection::setPairing(Pairing pairing)
{
    std::lock_guard<std::mutex> lock(pairMutex_);
    pairing_ = pairing;
}

// Maps a server-side file peer to the event peer it paired with; returns false and leaves
// eventPeer untouched while the file peer is unpaired.
bool NetEventConnection::eventPeerOf(PeerId filePeer, PeerId& eventPeer) const
{
    std::lock_guard<std::mutex> lock(pairMutex_);
    auto it = fileToEvent_.find(filePeer);
    if (it == fileToEvent_.end())
        return false;
    eventPeer = it->second;
    return true;
}

// Control packets never reach the factories. True when `bytes` was one.
bool NetEventConnection::onControl(PeerId peer, const IPacketConnection::Bytes& bytes)
{
    // Taken before the pair lock, never under it.
    const auto eventsNow = eventsConnection();
    const auto filesNow = filesConnection();
    // Any packet that starts with kControl is consumed from here on, even a malformed or
    // unexpected one, so it never reaches decode or the event handler.
    if (bytes.empty() || bytes[0] != kControl)
        return false;
    std::shared_ptr<IPacketConnection> events;
    IPacketConnection::Bytes reply;
    {
        std::lock_guard<std::mutex> lock(pairMutex_);
        // Server: a request from an event peer that has not paired yet. A repeated request returns
        // the stored token instead of minting a new one, so each event peer has at most one token
        // outstanding.
        if (pairing_ == Pairing::Server && bytes.size() == 2 && bytes[1] == 0 && !eventToFile_.count(peer)) {
            auto it = tokens_.find(peer);
            if (it == tokens_.end()) {
                std::random_device random;
                Token t;
                // Fills the token four bytes per 32-bit draw, least significant byte first; for
                // example, r = 0x0A0B0C0D writes 0D 0C 0B 0A. Because each pass writes t[i]
                // through t[i+3], the token size must be a multiple of four.
                for (std::size_t i = 0; i < t.size(); i += 4) {
                    std::uint32_t r = random();
                    for (std::size_t k = 0; k < 4; ++k)
                        t[i + k] = static_cast<std::uint8_t>(r >> (8 * k));
                }
                it = tokens_.emplace(peer, t).first;
            }
            reply = {kControl, 1};
            reply.insert(reply.end(), it->second.begin(), it->second.end());
            events = eventsNow;
        } else if (pairing_ == Pairing::Client && bytes.size() == 2 + token_.size() && bytes[1] == 1 && !haveToken_) {
            std::copy(bytes.begin() + 2, bytes.end(), token_.begin());
            haveToken_ = true;
        } else {
            netLog("layer control packet dropped");
        }
    }
    // The reply goes outside pairMutex_, reliably, on channel 3, to the requesting peer only.
    if (events)
        events->send(peer, 3, std::move(reply), true);
    // Runs after every control packet; it returns at once unless this is a client that now has
    // both the token and the file connection.
    sendPairIfReady();
    return true;
}

// Client: the pairing packet goes first on the file connection, once both the
// token and the file connection are there.
void NetEventConnection::sendPairIfReady()
{
    // Taken before the pair lock, never under it.
    const auto eventsNow = eventsConnection();
    const auto filesNow = filesConnection();
    std::shared_ptr<IPacketConnection> files;
    IPacketConnection::Bytes packet;
    {
        std::lock_guard<std::mutex> lock(pairMutex_);
        // paired_ makes the pair packet go out once; it is cleared when either connection drops,
        // and a new token or file join then sends it again.
        if (pairing_ != Pairing::Client || paired_ || !haveToken_ || !fileJoined_)
            return;
        paired_ = true;
        packet.push_back(kPairPacket);
        packet.insert(packet.end(), token_.begin(), token_.end());
        files = filesNow;
    }
    // Goes reliably on channel 0 of the file connection; the server's onFilePacket requires this
    // packet, kPairPacket followed by the token, as the first one.
    files->send(kAllPeers, 0, std::move(packet), true);
}

void NetEventConnection::onFilePeerJoined(PeerId peer)
{
    {
        std::lock_guard<std::mutex> lock(pairMutex_);
        // Server: the new file peer starts the pairing clock that sweepUnpaired checks. Client:
        // records that its single file connection is up.
        if (pairing_ == Pairing::Server)
            unpaired_[peer] = std::chrono::steady_clock::now();
        else
            fileJoined_ = true;
    }
    sendPairIfReady();
}

void NetEventConnection::onFilePeerLeft(PeerId peer)
{
    // Taken before the pair lock, never under it.
    const auto eventsNow = eventsConnection();
    const auto filesNow = filesConnection();
    std::shared_ptr<IPacketConnection> events;
    PeerId partner = kAllPeers;
    {
        std::lock_guard<std::mutex> lock(pairMutex_);
        unpaired_.erase(peer);
        if (pairing_ == Pairing::Client) {
            // Client: the next file connection has to send the pair packet again; haveToken_ is
            // left unchanged.
            fileJoined_ = paired_ = false;
            return;
        }
        auto it = fileToEvent_.find(peer);
        if (it == fileToEvent_.end())
            return;
        partner = it->second;
        eventToFile_.erase(partner);
        fileToEvent_.erase(it);
        events = eventsNow;
    }
    if (events) {
        netLog("file peer " + std::to_string(peer) + " left: its event peer " + std::to_string(partner) + " goes too");
        // A pair drops together: losing a server file peer disconnects its event peer, whose left
        // handler then finds no pair left to undo.
        events->disconnect(partner);
    }
}

void NetEventConnection::onEventPeerLeft(PeerId peer)
{
    // Taken before the pair lock, never under it.
    const auto eventsNow = eventsConnection();
    const auto filesNow = filesConnection();
    std::shared_ptr<IPacketConnection> files;
    PeerId partner = kAllPeers;
    {
        std::lock_guard<std::mutex> lock(pairMutex_);
        // A token issued to this event peer but never bound is discarded, so it can no longer pair
        // a file connection.
        tokens_.erase(peer);
        if (pairing_ == Pairing::Client) {
            // Client: the token belonged to the lost events connection, and the pair packet must
            // be sent again before files flow.
            haveToken_ = paired_ = false;
            return;
        }
        auto it = eventToFile_.find(peer);
        if (it == eventToFile_.end())
            return;
        partner = it->second;
        fileToEvent_.erase(partner);
        eventToFile_.erase(it);
        files = filesNow;
    }
    // Mirrors onFilePeerLeft: the partner file peer is disconnected outside the lock.
    if (files)
        files->disconnect(partner);
}

void NetEventConnection::onFilePacket(PeerId peer, IPacketConnection::Bytes& bytes)
{
    FileService* fs = nullptr;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        fs = fileService_.get();
    }
    // Taken before the pair lock, never under it.
    const auto filesNow = filesConnection();
    std::string refused;
    IPacketConnection::PeerHandler paired;
    bool bound = false;
    {
        std::lock_guard<std::mutex> lock(pairMutex_);
        // Client: no file data reaches the file service before the pair packet has gone out.
        if (pairing_ == Pairing::Client && !paired_) {
            netLog("file packet dropped: the file connection is not paired");
            return;
        }
        if (pairing_ == Pairing::Server && !fileToEvent_.count(peer)) {
            // The first packet of a file connection is its pairing packet; a
            // connection that opens with anything else, or with a token nobody
            // was given, is dropped at once (not kept to send more).
            if (bytes.size() != 1 + sizeof(Token) || bytes[0] != kPairPacket) {
                refused = "its first packet is no pairing packet";
            } else {
                Token t;
                std::copy(bytes.begin() + 1, bytes.end(), t.begin());
                // Compares whole tokens against every outstanding one; the matched entry is erased
                // so the same token cannot bind a second file peer.
                for (auto it = tokens_.begin(); it != tokens_.end(); ++it)
                    if (it->second == t) {
                        fileToEvent_[peer] = it->first;
                        eventToFile_[it->first] = peer;
                        unpaired_.erase(peer);
                        tokens_.erase(it); // binds once
                        paired = onPaired_;
                        bound = true;
                        break;
                    }
                if (!bound)
                    refused = "it presented an unknown token";
            }
            // A refused peer leaves the unpaired table now, because it is disconnected below
            // instead of waiting for sweepUnpaired.
            if (!bound)
                unpaired_.erase(peer);
        }
    }
    // The pairing packet itself is consumed here; onPaired_ runs outside pairMutex_ with the file
    // peer's id.
    if (bound) {
        if (paired)
            paired(peer);
        return;
    }
    if (!refused.empty()) {
        netLog("file peer " + std::to_string(peer) + " dropped: " + refused);
        if (filesNow)
            filesNow->disconnect(peer);
        return;
    }
    // Reached by every packet when pairing is off, and otherwise only by packets of a client after
    // pairing or of an already paired server file peer.
    if (fs)
        fs->onPacket(peer, bytes);
}

void NetEventConnection::sweepUnpaired()
{
    // Taken before the pair lock, never under it.
    const auto eventsNow = eventsConnection();
    const auto filesNow = filesConnection();
    std::shared_ptr<IPacketConnection> files;
    std::vector<PeerId> drop;
    {
        std::lock_guard<std::mutex> lock(pairMutex_);
        auto now = std::chrono::steady_clock::now();
        for (auto it = unpaired_.begin(); it != unpaired_.end();) {
            // An entry expires once its age reaches pairWithinMs_; with 5000, a peer that joined
            // at t = 0 is dropped by a sweep at 5000 ms and kept by one at 4999 ms.
            if (now - it->second >= std::chrono::milliseconds(pairWithinMs_)) {
                drop.push_back(it->first);
                it = unpaired_.erase(it);
            } else {
                ++it;
            }
        }
        files = filesNow;
    }
    // The cast serves only to put the peer's IP into the log scope; for a connection that is not a
    // server the scope is empty.
    const auto* server = dynamic_cast<const IServerPacketConnection*>(files.get());
    for (PeerId p : drop) {
        logging::source_scope source(server ? server->peerIp(p) : std::string());
        netLog("file peer " + std::to_string(p) + " dropped: not paired in time");
        if (files)
            files->disconnectNow(p);
    }
}

void NetEventConnection::setPairWithin(int ms)
{
    std::lock_guard<std::mutex> lock(pairMutex_);
    pairWithinMs_ = ms;
}

void NetEventConnection::setPairedHandler(IPacketConnection::PeerHandler handler)
{
    std::lock_guard<std::mutex> lock(pairMutex_);
    onPaired_ = std::move(handler);
}

std::shared_ptr<IPacketConnection> NetEventConnection::eventsConnection() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return events_;
}

std::shared_ptr<IPacketConnection> NetEventConnection::filesConnection() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return files_;
}

// On the server, file peers are reported as the event peers they pair with.
FileProgressCallback NetEventConnection::toEventPeers(FileProgressCallback cb)
{
    // An empty callback stays empty, so the file service still sees no callback.
    if (!cb)
        return cb;
    // The wrapper captures this, so it is only valid while this object lives. On the server, a
    // report about an unpaired file peer is swallowed; otherwise the peer is rewritten to its
    // event peer. On a client, or with pairing off, the peer passes through unchanged.
    return [this, cb](const FileSRCallbackPara& p) {
        FileSRCallbackPara q = p;
        if (pairing_ == Pairing::Server && !eventPeerOf(p.peer, q.peer))
            return;
        cb(q);
    };
}

FileAcceptHook NetEventConnection::toEventPeers(FileAcceptHook hook)
{
    if (!hook)
        return hook;
    return [this, hook](std::uint32_t peer, const std::string& name, int folderId, std::uint64_t size) {
        PeerId eventPeer = peer;
        // On the server, a file from an unpaired peer is refused before the user hook is asked.
        if (pairing_ == Pairing::Server && !eventPeerOf(peer, eventPeer))
            return false;
        return hook(eventPeer, name, folderId, size);
    };
}

FileFolderHook NetEventConnection::toEventPeers(FileFolderHook hook)
{
    if (!hook)
        return hook;
    return [this, hook](std::uint32_t peer, int folderId) {
        PeerId eventPeer = peer;
        if (pairing_ == Pairing::Server && !eventPeerOf(peer, eventPeer))
            return std::string();
        return hook(eventPeer, folderId);
    };
}

FileDroppedHook NetEventConnection::toEventPeers(FileDroppedHook hook)
{
    if (!hook)
        return hook;
    return [this, hook](std::uint32_t peer, const std::string& name) {
        PeerId eventPeer = peer;
        if (pairing_ == Pairing::Server && !eventPeerOf(peer, eventPeer))
            return;
        hook(eventPeer, name);
    };
}

void NetEventConnection::stop()
{
    std::shared_ptr<IPacketConnection> events, files;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only a started connection is detached; a later start installs the handlers again.
        if (!started_)
            return;
        started_ = false;
        events = events_;
        files = files_;
    }
    // Detach our handlers; the packet connections themselves belong to their owner.
    if (events) {
        events->setPacketHandler(nullptr);
        events->setPeerHandlers(nullptr, nullptr);
    }
    if (files) {
        files->setPacketHandler(nullptr);
        files->setPeerHandlers(nullptr, nullptr);
    }
}

bool NetEventConnection::encode(const NetEvent& event, IPacketConnection::Bytes& packet)
{
    packet.clear();
    // Byte 0 is the id, which decode reads to choose the factory; the BitWriter appends the
    // payload after it.
    packet.push_back(event.id());
    try {
        BitWriter w(packet);
        if (!event.pack(w))
            return false;
        w.flush();
    } catch (const std::exception& e) {
        netLog("event " + std::to_string(event.id()) + " not sent: " + e.what());
        return false;
    }
    // The limit includes the id byte: kMaxPacketBytes is 16 × 2^20 + 64 = 16,777,280, so a packet
    // of exactly that size is sent and one a byte longer is refused.
    if (packet.size() > kMaxPacketBytes) {
        netLog("event " + std::to_string(event.id()) + " not sent: payload larger than the limit");
        return false;
    }
    return true;
}

INetEventConnection::EventPtr NetEventConnection::decode(const IPacketConnection::Bytes& packet) const
{
    if (packet.empty()) {
        netLog("empty event packet dropped");
        return nullptr;
    }
    NetEvent::id_type id = packet[0];
    Factory f;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = factories_.find(id);
        if (it == factories_.end()) {
            netLog("event " + std::to_string(id) + " dropped: no factory for its id");
            return nullptr;
        }
        // The factory is copied so that creator and unpack run without mutex_ held.
        f = it->second;
    }
    NetEvent* raw = nullptr;
    try {
        // A creator that throws is treated like one that returns null.
        raw = f.creator(id);
    } catch (const std::exception&) {
        raw = nullptr;
    }
    if (!raw) {
        netLog("event " + std::to_string(id) + " dropped: its factory made nothing");
        return nullptr;
    }
    Destroyer destroy = f.destroyer;
    // Frees the event with the registered destroyer, or with delete when none was given, on every
    // path, including a failed unpack below.
    EventPtr event(raw, [destroy](NetEvent* e) {
        if (destroy)
            destroy(e);
        else
            delete e;
    });
    bool ok = false;
    try {
        // The reader starts after the id byte; a packet holding only the id gives unpack zero
        // bytes.
        BitReader r(packet.data() + 1, packet.size() - 1);
        ok = event->unpack(r);
    } catch (const std::exception&) {
        ok = false;
    }
    if (!ok) {
        netLog("event " + std::to_string(id) + " dropped: its payload could not be read");
        return nullptr;
    }
    return event;
}

void NetEventConnection::onEventPacket(PeerId peer, ChannelId channel, IPacketConnection::Bytes& bytes)
{
    // Control packets are tried first, so an event whose id equals kControl never reaches its
    // factory.
    if (onControl(peer, bytes))
        return;
    EventPtr event = decode(bytes);
    if (!event)
        return;
    EventHandler h;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        h = handler_;
    }
    // Runs on the network thread that delivered the packet, with the channel the packet arrived
    // on.
    if (h)
        h(event, channel, peer);
}

bool NetEventConnection::sendEvent(const NetEvent& event, const SendOptions& options)
{
    std::shared_ptr<IPacketConnection> events;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events = events_;
    }
    if (!events)
        return false;
    IPacketConnection::Bytes packet;
    if (!encode(event, packet))
        return false;
    // options selects the peer, channel and reliability; true means only that encoding succeeded
    // and the packet was queued.
    events->send(options.peer, options.channel, std::move(packet), options.reliable);
    return true;
}

bool NetEventConnection::waitUntilSent(int timeoutMs)
{
    std::shared_ptr<IPacketConnection> events;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        events = events_;
    }
    // With no events connection nothing is queued, so the call reports success.
    return events ? events->waitUntilSent(timeoutMs) : true;
}

void NetEventConnection::setupFiles(std::map<int, std::string> folders, FileProgressCallback sent,
                                    FileProgressCallback received, int window)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // After start, the settings go straight to the file service, wrapped here. Before start, they
    // are stored unwrapped in the pending fields, and start wraps them.
    if (fileService_) {
        fileService_->setup(std::move(folders), toEventPeers(std::move(sent)), toEventPeers(std::move(received)),
                            window);
        return;
    }
    pendingFolders_ = std::move(folders);
    pendingSent_ = std::move(sent);
    pendingReceived_ = std::move(received);
    pendingWindow_ = window;
}

void NetEventConnection::setFileAcceptHook(FileAcceptHook hook)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (fileService_)
        fileService_->setAcceptHook(toEventPeers(std::move(hook)));
    else
        pendingAccept_ = std::move(hook);
}

void NetEventConnection::setFileReceiveFolderHook(FileFolderHook hook)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (fileService_)
        fileService_->setReceiveFolderHook(toEventPeers(std::move(hook)));
    else
        pendingReceiveFolder_ = std::move(hook);
}

void NetEventConnection::setFileDroppedHook(FileDroppedHook hook)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (fileService_)
        fileService_->setDroppedHook(toEventPeers(std::move(hook)));
    else
        pendingDropped_ = std::move(hook);
}

void NetEventConnection::setFileIdleLimit(int ms)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Follows the same pattern as setupFiles: forwarded once the file service exists, kept as
    // pending until then.
    if (fileService_)
        fileService_->setIdleLimit(ms);
    else
        pendingIdleMs_ = ms;
}

void NetEventConnection::setFileMinProgress(std::uint64_t bytes, int ms)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (fileService_) {
        fileService_->setMinProgress(bytes, ms);
    } else {
        pendingMinBytes_ = bytes;
        pendingMinMs_ = ms;
    }
}

void NetEventConnection::setFileLiveRate(std::uint64_t bytesPerSecond, int windowMs)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (fileService_) {
        fileService_->setLiveRate(bytesPerSecond, windowMs);
    } else {
        pendingLiveBytes_ = bytesPerSecond;
        pendingLiveWindowMs_ = windowMs;
    }
}

void NetEventConnection::sweepIdleFiles()
{
    FileService* fs;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        fs = fileService_.get();
    }
    if (fs)
        fs->sweepIdle();
}

bool NetEventConnection::sendFile(const std::string& fileName, int folderId, PeerId peer)
{
    FileService* fs;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        fs = fileService_.get();
    }
    {
        std::lock_guard<std::mutex> lock(pairMutex_);
        // Client: refused until the pair packet has gone out, because the server disconnects a
        // file connection whose first packet is anything else.
        if (pairing_ == Pairing::Client && !paired_) {
            netLog("file '" + fileName + "' not sent: the file connection is not paired");
            return false;
        }
        if (pairing_ == Pairing::Server) {
            auto it = eventToFile_.find(peer);
            if (it == eventToFile_.end()) {
                netLog("file '" + fileName + "' not sent: peer " + std::to_string(peer) + " has no paired file connection");
                return false;
            }
            // Server: callers name event peers, but the file service needs the paired file peer;
            // for example, event peer 4 paired with file peer 7 makes the file go to 7.
            peer = it->second;
        }
    }
    if (!fs) {
        netLog("file '" + fileName + "' not sent: no file connection");
        return false;
    }
    return fs->sendFile(fileName, folderId, peer);
}

} // namespace net
} // namespace yake
