#pragma once

#include <array>
#include <chrono>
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
    void setFileReceiveFolderHook(FileFolderHook hook) override;
    void setFileDroppedHook(FileDroppedHook hook) override;
    void setFileIdleLimit(int ms) override;
    void setFileMinProgress(std::uint64_t bytes, int ms) override;
    void setFileLiveRate(std::uint64_t bytesPerSecond, int windowMs) override;
    void sweepIdleFiles() override;
    void setPairing(Pairing pairing) override;
    void sweepUnpaired() override;
    void setPairWithin(int ms) override;
    void setPairedHandler(IPacketConnection::PeerHandler handler) override;

    using Token = std::array<std::uint8_t, 16>;
    /// The first byte of a layer control packet on the event connection (no
    /// event has this id); then 0 (token request) or 1 and the token.
    static constexpr std::uint8_t kControl = 0xFF;
    /// The first byte of the pairing packet on the file connection.
    static constexpr std::uint8_t kPairPacket = 6;
    /// The event peer a file peer is paired with (false when unpaired).
    bool eventPeerOf(PeerId filePeer, PeerId& eventPeer) const;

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
    void onFilePacket(PeerId peer, IPacketConnection::Bytes& bytes);
    bool onControl(PeerId peer, const IPacketConnection::Bytes& bytes);
    void onEventPeerLeft(PeerId peer);
    void onFilePeerJoined(PeerId peer);
    void onFilePeerLeft(PeerId peer);
    void sendPairIfReady();
    FileProgressCallback toEventPeers(FileProgressCallback cb);
    FileAcceptHook toEventPeers(FileAcceptHook hook);
    FileFolderHook toEventPeers(FileFolderHook hook);
    FileDroppedHook toEventPeers(FileDroppedHook hook);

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
    FileFolderHook pendingReceiveFolder_;
    FileDroppedHook pendingDropped_;
    int pendingIdleMs_ = 0;
    std::uint64_t pendingMinBytes_ = 0;
    int pendingMinMs_ = 0;
    std::uint64_t pendingLiveBytes_ = 0;
    int pendingLiveWindowMs_ = 0;
    bool started_ = false;

    std::shared_ptr<IPacketConnection> eventsConnection() const;
    std::shared_ptr<IPacketConnection> filesConnection() const;

    // Pairing state has its own lock: the accept hook asks for it under the
    // file service's lock, which our lock is taken before.
    mutable std::mutex pairMutex_;
    Pairing pairing_ = Pairing::None;
    // Server.
    std::map<PeerId, Token> tokens_;        // event peer → its token, until bound
    std::map<PeerId, PeerId> fileToEvent_, eventToFile_;
    std::map<PeerId, std::chrono::steady_clock::time_point> unpaired_; // file peers
    int pairWithinMs_ = kPairWithinMs;
    IPacketConnection::PeerHandler onPaired_;
    // Client.
    bool haveToken_ = false, fileJoined_ = false, paired_ = false;
    Token token_{};
};

} // namespace net
} // namespace yake
