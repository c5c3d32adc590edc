#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/corelane/net/FileService.h"
#include "platform/corelane/net/INetEventConnection.h"

namespace yake {
namespace net {

/// The event connection over one event and (optionally) one file packet connection.
class NetEventConnection : public INetEventConnection {
public:
    NetEventConnection() = default;
    ~NetEventConnection() override;

    void registerEventFactory(NetEvent::id_type id, Creator creator, Destroyer destroyer) override;
    void setEventHandler(EventHandler handler) override;
    void setPeerHandlers(IPacketConnection::PeerHandler joined, IPacketConnection::PeerHandler left) override;
    void addConnection(std::shared_ptr<IPacketConnection> connection) override;
    void start() override;
    void stop() override;

    bool sendEvent(const NetEvent& event, const SendOptions& options) override;
    bool waitUntilSent(int timeoutMs) override;

    void setupFiles(std::map<int, std::string> folders, FileProgressCallback sent, FileProgressCallback received,
                    int window) override;
    bool sendFile(const std::string& fileName, int folderId, PeerId peer) override;
    void setFileAcceptHook(FileAcceptHook hook) override;

    /// Builds an event from one received packet; empty when it must be dropped (logged).
    EventPtr decode(const IPacketConnection::Bytes& packet) const;
    /// The packet for one event; false when pack fails or the payload is too large.
    static bool encode(const NetEvent& event, IPacketConnection::Bytes& packet);

private:
    struct Factory {
        Creator creator;
        Destroyer destroyer;
    };

    void onEventPacket(PeerId peer, ChannelId channel, IPacketConnection::Bytes& bytes);

    mutable std::mutex mutex_;
    std::map<NetEvent::id_type, Factory> factories_;
    EventHandler handler_;
    IPacketConnection::PeerHandler joined_, left_;
    std::shared_ptr<IPacketConnection> events_;
    std::shared_ptr<IPacketConnection> files_;
    std::unique_ptr<FileService> fileService_;
    std::map<int, std::string> pendingFolders_;
    FileProgressCallback pendingSent_, pendingReceived_;
    int pendingWindow_ = 5;
    FileAcceptHook pendingAccept_;
    bool started_ = false;
};

} // namespace net
} // namespace yake
