#include "platform/corelane/net/NetEventConnection.h"

#include "platform/corelane/net/NetLog.h"

namespace yake {
namespace net {

NetEventConnection::~NetEventConnection()
{
    stop();
}

void NetEventConnection::registerEventFactory(NetEvent::id_type id, Creator creator, Destroyer destroyer)
{
    std::lock_guard<std::mutex> lock(mutex_);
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
        if (started_ || !events_)
            return;
        started_ = true;
        events = events_;
        files = files_;
        if (files_) {
            fileService_ = std::make_unique<FileService>(files_);
            fileService_->setup(pendingFolders_, pendingSent_, pendingReceived_, pendingWindow_);
            fileService_->setAcceptHook(pendingAccept_);
            fs = fileService_.get();
        }
    }
    events->setPacketHandler([this](PeerId peer, ChannelId channel, IPacketConnection::Bytes& bytes) {
        onEventPacket(peer, channel, bytes);
    });
    events->setPeerHandlers(
        [this](PeerId peer) {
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
            if (h)
                h(peer);
        });
    if (files) {
        files->setPacketHandler(
            [fs](PeerId peer, ChannelId, IPacketConnection::Bytes& bytes) { fs->onPacket(peer, bytes); });
        files->setPeerHandlers(nullptr, [fs](PeerId peer) { fs->onPeerLeft(peer); });
    }
}

void NetEventConnection::stop()
{
    std::shared_ptr<IPacketConnection> events, files;
    {
        std::lock_guard<std::mutex> lock(mutex_);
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
        f = it->second;
    }
    NetEvent* raw = nullptr;
    try {
        raw = f.creator(id);
    } catch (const std::exception&) {
        raw = nullptr;
    }
    if (!raw) {
        netLog("event " + std::to_string(id) + " dropped: its factory made nothing");
        return nullptr;
    }
    Destroyer destroy = f.destroyer;
    EventPtr event(raw, [destroy](NetEvent* e) {
        if (destroy)
            destroy(e);
        else
            delete e;
    });
    bool ok = false;
    try {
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
    EventPtr event = decode(bytes);
    if (!event)
        return;
    EventHandler h;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        h = handler_;
    }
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
    return events ? events->waitUntilSent(timeoutMs) : true;
}

void NetEventConnection::setupFiles(std::map<int, std::string> folders, FileProgressCallback sent,
                                    FileProgressCallback received, int window)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (fileService_) {
        fileService_->setup(std::move(folders), std::move(sent), std::move(received), window);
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
        fileService_->setAcceptHook(std::move(hook));
    else
        pendingAccept_ = std::move(hook);
}

bool NetEventConnection::sendFile(const std::string& fileName, int folderId, PeerId peer)
{
    FileService* fs;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        fs = fileService_.get();
    }
    if (!fs) {
        netLog("file '" + fileName + "' not sent: no file connection");
        return false;
    }
    return fs->sendFile(fileName, folderId, peer);
}

} // namespace net
} // namespace yake
