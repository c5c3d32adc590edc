#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "platform/corelane/net/FileSRCallbackPara.h"
#include "platform/corelane/net/IPacketConnection.h"
#include "platform/corelane/net/NetEvent.h"
#include "platform/corelane/net/SendOptions.h"

namespace yake {
namespace net {

/// Events over packet connections: the first connection attached carries events
/// (one packet each: the id byte, then the payload), the second, when present,
/// carries files. An incoming event is built by the factory of its id and handed
/// to the event handler; one whose id has no factory, or whose unpack fails or
/// throws, is dropped and logged.
class INetEventConnection {
public:
    using EventPtr = std::shared_ptr<NetEvent>;
    using EventHandler = std::function<void(const EventPtr&, ChannelId, PeerId)>;
    using Creator = std::function<NetEvent*(NetEvent::id_type)>;
    using Destroyer = std::function<void(NetEvent*)>;

    virtual ~INetEventConnection() = default;

    /// One factory per id; a later registration for the same id replaces it.
    virtual void registerEventFactory(NetEvent::id_type id, Creator creator, Destroyer destroyer) = 0;
    virtual void setEventHandler(EventHandler handler) = 0;
    /// Peer joined and left notices of the event connection (the server's sessions).
    virtual void setPeerHandlers(IPacketConnection::PeerHandler joined, IPacketConnection::PeerHandler left) = 0;
    virtual void addConnection(std::shared_ptr<IPacketConnection> connection) = 0;
    virtual void start() = 0;
    virtual void stop() = 0;

    /// Packs `event` on the calling thread and queues it; false (and nothing sent)
    /// when pack fails or throws or the payload is larger than the limit.
    virtual bool sendEvent(const NetEvent& event, const SendOptions& options) = 0;
    /// Waits (bounded) until every queued event has left and is acknowledged.
    virtual bool waitUntilSent(int timeoutMs) = 0;

    /// File set-up: folder id to folder path, progress callbacks, chunks in flight.
    virtual void setupFiles(std::map<int, std::string> folders, FileProgressCallback sent,
                            FileProgressCallback received, int window) = 0;
    /// Sends one file of a known folder to `peer` (kAllPeers on a client).
    virtual bool sendFile(const std::string& fileName, int folderId, PeerId peer) = 0;
    /// The hook that accepts or refuses an incoming file (none: every file of a
    /// known folder is taken).
    virtual void setFileAcceptHook(FileAcceptHook hook) { (void)hook; }
    /// The hook that names the folder an accepted file is received into ("" refuses
    /// it; no hook: the folder of its id).
    virtual void setFileReceiveFolderHook(FileFolderHook hook) { (void)hook; }
    /// The hook told when an accepted incoming file ends without arriving.
    virtual void setFileDroppedHook(FileDroppedHook hook) { (void)hook; }
    /// Incoming files with no data for `ms` are aborted by `sweepIdleFiles` (0,
    /// the default: never).
    virtual void setFileIdleLimit(int ms) { (void)ms; }
    /// Incoming files that gain fewer than `bytes` (or what is left of them) in
    /// a window of `ms` are aborted by `sweepIdleFiles` (0, the default: never).
    virtual void setFileMinProgress(std::uint64_t bytes, int ms)
    {
        (void)bytes;
        (void)ms;
    }
    /// While the table of incoming files is full, a newcomer takes the place
    /// of a file slower than `bytesPerSecond` (FileService::setLiveRate; 0,
    /// the default: never).
    virtual void setFileLiveRate(std::uint64_t bytesPerSecond, int windowMs)
    {
        (void)bytesPerSecond;
        (void)windowMs;
    }
    virtual void sweepIdleFiles() {}

    /// Pairing of a client's two connections: the server gives each event
    /// connection a random token on request, which the client's file connection
    /// presents first. An unpaired file connection neither sends nor receives; a
    /// token binds once; a pair drops together. On the server, files are sent to
    /// and reported from event peers. Set before start.
    enum class Pairing { None, Client, Server };
    virtual void setPairing(Pairing pairing) { (void)pairing; }
    /// Server: drops file connections still unpaired after the pairing
    /// window (`kPairWithinMs` unless set).
    virtual void sweepUnpaired() {}
    static constexpr int kPairWithinMs = 5000;
    virtual void setPairWithin(int ms) { (void)ms; }
    /// Server: told of each file peer once it has paired (on the network thread).
    virtual void setPairedHandler(IPacketConnection::PeerHandler handler) { (void)handler; }
};

} // namespace net
} // namespace yake
