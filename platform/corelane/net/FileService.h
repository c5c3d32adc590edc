#pragma once

#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/corelane/net/FileSRCallbackPara.h"
#include "platform/corelane/net/IPacketConnection.h"

namespace yake {
namespace net {

/// Files over the file packet connection. A file is named by a plain file name and
/// a folder id of the table given at set-up; it travels in chunks, each
/// acknowledged, with a few chunks in flight. The receiver writes to a temporary
/// name in the target folder and renames it when the last byte is in; a name with
/// a path in it or a folder id outside the table is refused. A refusal or an
/// abort tells the other side why (`AbortReason`).
class FileService {
public:
    explicit FileService(std::shared_ptr<IPacketConnection> connection);
    ~FileService();

    /// `folders`: folder id to folder path (files are sent from and received into
    /// these only); `window`: chunks in flight per file (at least 1).
    void setup(std::map<int, std::string> folders, FileProgressCallback sent, FileProgressCallback received,
               int window);
    /// Asked (on the network thread) before an incoming file is written.
    void setAcceptHook(FileAcceptHook hook);
    /// Asked (on the network thread) after the accept hook: where the file goes.
    void setReceiveFolderHook(FileFolderHook hook);
    /// Told (outside the lock) when a file the accept hook took ends without
    /// arriving: aborted, refused after all, idle, or its peer left.
    void setDroppedHook(FileDroppedHook hook);
    /// An incoming file that has had no chunk for `ms` is aborted by `sweepIdle`
    /// (0: never).
    void setIdleLimit(int ms);
    /// An incoming file must gain at least `bytes` (or what is left of it) in
    /// every window of `ms` from its BEGIN on, else `sweepIdle` aborts it: a
    /// trickle of a few bytes now and then does not keep it alive (0: no such
    /// rule).
    void setMinProgress(std::uint64_t bytes, int ms);
    /// While all kMaxIncoming places are taken, a BEGIN takes the place of
    /// the slowest incoming file that receives fewer than `bytesPerSecond`
    /// (measured over the last `windowMs` or two) and whose peer holds at
    /// least two files more than the newcomer's: that file is aborted (kIdle).
    /// A file that keeps the rate keeps its place; a peer holding one file
    /// never loses it to another. 0: a full table refuses every BEGIN.
    void setLiveRate(std::uint64_t bytesPerSecond, int windowMs);
    /// Aborts the incoming files idle beyond the limit or too slow for the
    /// minimum progress; called periodically.
    void sweepIdle();
    /// Starts sending `fileName` from the folder of `folderId` to `peer`; false when
    /// the name or folder is refused or the file cannot be read.
    bool sendFile(const std::string& fileName, int folderId, PeerId peer);

    /// True for a bare file name: no separator, not "." or "..", no leading dot, no
    /// control byte, at most 255 bytes.
    static bool isPlainFileName(const std::string& name);

    // Network thread.
    void onPacket(PeerId peer, const IPacketConnection::Bytes& bytes);
    void onPeerLeft(PeerId peer);
    /// The transport's queue for `peer` has room again: its files go on.
    void onDrained(PeerId peer);

    static constexpr std::size_t kChunkBytes = 64 * 1024;
    /// The largest file packet (a chunk with its header; a BEGIN is smaller).
    static constexpr std::size_t kMaxFilePacketBytes = kChunkBytes + 64;
    /// Unacknowledged bytes per file over a paced transport: more than the path
    /// and both ends' socket buffers hold, so that the transport's own window
    /// decides.
    static constexpr std::uint64_t kPacedWindowBytes = std::uint64_t(64) << 20;
    /// Files being received at once, from all peers together.
    static constexpr std::size_t kMaxIncoming = 256;

    /// Why a file was refused or aborted; the one byte after ABORT's id.
    enum AbortReason : std::uint8_t {
        kUnspecified = 0,
        kRefusedName = 1,   // not a plain name, unknown folder, too large, id in use
        kTableFull = 2,     // kMaxIncoming files are being received already
        kRefusedByReceiver = 3,
        kCannotWrite = 4,
        kTooLong = 5,       // more bytes than announced
        kIdle = 6,          // no chunk within the idle limit, too little, or too slow for a full table
        kSourceShrank = 7,  // the sender could not read the whole file
    };
    static const char* reasonText(std::uint8_t reason);

private:
    struct Outgoing {
        std::string name;
        std::string path;
        PeerId peer = kAllPeers;
        std::uint64_t size = 0;
        std::uint64_t queued = 0;
        std::uint64_t acked = 0;
        std::ifstream in;
    };
    struct Incoming {
        std::string name;
        std::string tempPath;
        std::string finalPath;
        std::uint64_t size = 0;
        std::uint64_t received = 0;
        std::ofstream out;
        std::chrono::steady_clock::time_point lastData;
        // The current window of the minimum progress: its start, and the
        // bytes received by then.
        std::chrono::steady_clock::time_point windowStart;
        std::uint64_t windowReceived = 0;
        // Two marks of (time, bytes received), at least a rate window apart
        // once data flows: the rate is measured from the older one.
        std::chrono::steady_clock::time_point olderMark, newerMark;
        std::uint64_t olderReceived = 0, newerReceived = 0;
    };

    bool folderPath(int folderId, std::string& out) const;
    // True when the file is through (its name in `finished`); `o` is gone then.
    bool pump(std::uint32_t id, Outgoing& o, std::string& finished, int maxChunks = 1 << 30);
    void reply(PeerId peer, std::uint8_t kind, std::uint32_t id, std::uint64_t value);
    /// Forgets an incoming file and removes its temporary file; its name is
    /// added to `dropped` (the dropped hook is told once the lock is gone).
    void abortIncoming(std::uint64_t key, std::vector<std::pair<PeerId, std::string>>& dropped);
    /// The incoming file whose place a BEGIN from `peer` may take in a full
    /// table (0: none); its rate in bytes per second in `rate`.
    std::uint64_t placeFor(PeerId peer, std::chrono::steady_clock::time_point now, double& rate) const;
    void tellDropped(const std::vector<std::pair<PeerId, std::string>>& dropped);
    void handlePacket(PeerId peer, const IPacketConnection::Bytes& bytes,
                      std::vector<std::pair<PeerId, std::string>>& dropped);

    std::shared_ptr<IPacketConnection> connection_;
    mutable std::mutex mutex_;
    std::map<int, std::string> folders_;
    FileProgressCallback sent_, received_;
    FileAcceptHook accept_;
    FileFolderHook receiveFolder_;
    FileDroppedHook dropped_;
    int window_ = 5;
    int idleLimitMs_ = 0;
    std::uint64_t minProgressBytes_ = 0;
    int minProgressMs_ = 0;
    std::uint64_t liveBytesPerSecond_ = 0;
    int rateWindowMs_ = 4000;
    std::uint32_t nextId_ = 1;
    std::map<std::uint32_t, std::unique_ptr<Outgoing>> outgoing_;
    std::map<std::uint64_t, std::unique_ptr<Incoming>> incoming_; // key: peer << 32 | id
};

} // namespace net
} // namespace yake
