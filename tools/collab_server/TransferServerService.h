#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/corelane/SignalConnectionGroup.h"
#include "platform/corelane/net/IService.h"
#include "platform/corelane/net/NetEvent.h"
#include "platform/corelane/net/SendOptions.h"
#include "tools/collab_server/RecentMap.h"
#include "tools/collab_server/ResourceStore.h"

namespace collab_server {

/// The server's side of file transfer (70 to 78) and property records (96 to
/// 102): records kept per resource with their owning account, packages
/// received into the package folder, checked, and never replaced. Trusts no
/// payload: what it refuses is logged and the connection kept (PROTOCOL.md).
class TransferServerService : public yake::net::IService {
public:
    struct Options {
        std::string packageFolder;          // ends with '/'
        /// Where each client's incoming files wait for their check, a folder
        /// per client (ends with '/'; "" for ".staging/" in the package folder).
        std::string stagingFolder;
        int packageFolderId = 14;           // the clients' "compressResource"
        std::uint64_t maxPackageBytes = 1ull << 30;
        /// Incoming files at once per account (its client), and per source
        /// address (of all its clients): shares of the 256 the file table
        /// holds, so that no account or address takes all of it.
        std::size_t maxFilesAtOnce = 16;
        std::size_t maxFilesPerAddress = 64;
        /// An incoming file with no data for this long is aborted (its
        /// temporary file removed); the client may offer it again.
        int fileIdleMs = 30000;
        /// So is one that gains fewer bytes than this (or than what is left of
        /// it) in any fileIdleMs from its start on: a trickle does not keep it
        /// alive. One chunk: what any link that beats the idle limit delivers.
        std::uint64_t fileMinBytes = 64 * 1024;
        /// While the file table is full, an incoming file slower than this
        /// (bytes per second, over the last fileRateWindowMs or two) gives its
        /// place to a newcomer whose client holds fewer files; honest clients
        /// send as fast as their path allows, far faster (0: never).
        std::uint64_t fileLiveBytesPerSecond = 16 * 1024;
        int fileRateWindowMs = 4000;
        // Quotas per account: records (count, bytes) and uploaded packages
        // (count, bytes, those arriving included); uploads and records are
        // refused while the package folder's disk has less than minFreeBytes
        // free (after the announced file and every file still arriving, at
        // their announced sizes).
        std::uint64_t maxRecordsPerUser = 1000;
        std::uint64_t maxRecordBytesPerUser = 32ull << 20;
        std::uint64_t maxPackagesPerUser = 200;
        std::uint64_t maxPackageBytesPerUser = 10ull << 30;
        std::uint64_t minFreeBytes = 1ull << 30;
        /// Per client, each: the packages it offered that the server waits
        /// for (70), and the names the server offered it (75); past this the
        /// oldest are forgotten (a package being received stays). Twice the
        /// names one message may carry.
        std::size_t maxOffersPerClient = 8192;
    };
    /// How the service reaches the world (the server's, or a test's).
    struct Hooks {
        std::function<std::string(yake::net::PeerId)> userOf;
        std::function<void(yake::net::PeerId, const yake::net::NetEvent&)> send;
        std::function<bool(yake::net::PeerId, const std::string& name, int folderId)> sendFile;
        /// The source address of a peer, for the log and the files per
        /// address (optional).
        std::function<std::string(yake::net::PeerId)> peerIp;
        /// Free bytes of the package folder's disk (optional; tests).
        std::function<std::uint64_t()> freeBytes;
    };
    static constexpr const char* kListFile = "resourceList.txt";

    TransferServerService(ResourceStore& store, Options options, Hooks hooks);

    /// Subscribes its messages on `host` (a CollabServer) and sets up its files.
    void start(yake::net::IServiceHost& host) override;
    void stop() override;

    /// One client message (also called by tests).
    void onEvent(const yake::net::NetEvent& event, yake::net::PeerId peer);
    /// Whether a client's incoming file is taken (before a byte is written).
    bool acceptFile(yake::net::PeerId peer, const std::string& name, int folderId, std::uint64_t size);
    /// The folder a client's accepted file is received into: its own staging
    /// folder (made here); "" (the file is refused) when it expects nothing.
    std::string receiveFolder(yake::net::PeerId peer, int folderId);
    /// Progress of a received file; at 1.0 the package is checked in the
    /// client's staging folder and moved into the store (never replacing).
    void onReceived(yake::net::PeerId peer, const std::string& name, float fraction);
    /// An accepted file that will not arrive (aborted, idle, refused after
    /// all): it no longer counts against the client's files at once, and it may
    /// be offered again, by this client or another.
    void onFileDropped(yake::net::PeerId peer, const std::string& name);
    void onPeerLeft(yake::net::PeerId peer);

private:
    struct Expected {
        std::string resource;
        int kind = 0;
        std::vector<std::string> needs;
    };
    struct Client {
        explicit Client(std::size_t maxOffers) : expected(maxOffers), offeredPackages(maxOffers), offeredNeeds(maxOffers)
        {
        }
        RecentMap<Expected> expected; // package name → what it holds
        std::set<std::string> receiving;
        std::map<std::string, std::uint64_t> announced; // receiving: announced sizes
        std::string user;                               // the account its files are received for
        std::string ip;
        RecentMap<bool> offeredPackages;
        RecentMap<bool> offeredNeeds;
        bool listOffered = false;
    };
    /// The record of `peer`, made when it has none (under the lock).
    Client& clientOf(yake::net::PeerId peer);
    /// Logs what a client's record dropped to stay within its limit.
    void logDropped(yake::net::PeerId peer, std::size_t dropped, const char* what) const;

    void onSendRequest(yake::net::PeerId peer, const std::string& user, int type, const std::vector<std::string>& names,
                       const std::vector<std::int32_t>& ids);
    void onResourceWanted(yake::net::PeerId peer, const std::string& name);
    void onUploadCommand(yake::net::PeerId peer, int kind, const std::vector<std::string>& wanted);
    void onDescriptionRequest(yake::net::PeerId peer, int step);
    void onPropertyQuery(yake::net::PeerId peer, const std::string& user, const std::string& name);
    bool packageStored(const std::string& resource);
    std::string captionOf(const std::string& resource, int& kind);
    bool writeList(int& count);
    std::string stagingOf(yake::net::PeerId peer) const;
    std::string who(yake::net::PeerId peer) const;
    // Why a file of `size` from `user` breaks a quota or the free-space floor ("" when it does not).
    std::string overQuota(const Client& client, const std::string& user, const std::string& name,
                          std::uint64_t size);
    std::string overRecordQuota(const std::string& user, const std::string& name, std::uint64_t size);
    std::uint64_t freeBytes() const;

    ResourceStore& store_;
    Options options_;
    Hooks hooks_;
    std::mutex mutex_;
    std::map<yake::net::PeerId, Client> clients_;
    yake::SignalConnectionGroup group_;
};

} // namespace collab_server
