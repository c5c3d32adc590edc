#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include <boost/signals2/signal.hpp>

#include "collab/HouseProperty.h"
#include "collab/ModelProperty.h"
#include "collab/SceneProperty.h"
#include "collab/TransferFileRecord.h"
#include "collab/WallPaperProperty.h"
#include "platform/corelane/SignalConnectionGroup.h"
#include "platform/corelane/net/INetEventConnection.h"
#include "platform/corelane/net/IService.h"

class INetSubject;

namespace collab {

class ITransferLibrary;
class ITransferRows;

/// Moves library resources to and from the collaboration server as export
/// packages over the file connection, fetches the description list and carries
/// the property and existence queries. Handlers and progress callbacks run where
/// the host hands them over (the UI thread in the program); so do the callers.
///
/// Transfer finished is raised once per transfer the queue started (see
/// markTransfer): when it completes or fails. Dependencies and waiting-model
/// fetches never raise it.
class IFileTransferService : public yake::net::IService {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr const char* kHidden = "HideNetTransferFile";
    static constexpr const char* kDescriptionFile = "resourceList.txt";
    /// Without an answer (71, 75, 78 or the list file) within this, the transfer fails.
    static constexpr std::chrono::seconds kAnswerWithin{30};
    /// Without progress for this long, the transfer fails.
    static constexpr std::chrono::seconds kStallAfter{60};
    /// Largest file received.
    static constexpr std::uint64_t kMaxReceiveBytes = 2ull << 30;

    IFileTransferService(ITransferLibrary& library, ITransferRows& rows);
    ~IFileTransferService() override;

    void start(yake::net::IServiceHost& host) override;
    void stop() override;
    /// Starts over a given connection (tests; start() takes the client host's).
    void startWith(yake::net::IServiceHost& host, std::shared_ptr<yake::net::INetEventConnection> connection,
                   std::function<bool()> connected);

    bool connected() const;
    /// The folder id files travel through, taken from the folder table at
    /// start; -1 when the table had no "compressResource" folder then.
    int packageFolderId() const { return packageFolderId_; }

    void sendFiles(const std::string& displayText, const std::vector<std::string>& names,
                   const std::vector<int>& folderIds);
    void requestResource(const std::string& name);
    void downloadResources(INetSubject* subject);
    /// Sends any property or existence message on channel 3; false when not connected.
    bool sendEvent(const yake::net::NetEvent& event);

    boost::signals2::connection connectTransferFinished(std::function<void()> handler);
    boost::signals2::connection connectResourceExists(std::function<void(const std::string&)> handler);
    boost::signals2::connection connectResourceMissing(std::function<void(const std::string&)> handler);
    boost::signals2::connection connectModelProperty(std::function<void(const ModelProperty&, int)> handler);
    boost::signals2::connection connectWallpaperProperty(std::function<void(const WallPaperProperty&, int)> handler);
    boost::signals2::connection connectHouseProperty(std::function<void(const HouseProperty&, int)> handler);
    boost::signals2::connection connectSceneProperty(std::function<void(const SceneProperty&, int)> handler);

    bool transferIdle() const { return transferIdle_; }
    void setTransferIdle(bool idle) { transferIdle_ = idle; }
    /// The transfer the queue started: only its end or failure raises finished.
    void markTransfer(const std::string& name, bool download);

    /// A resource fetched for models waiting in the shared scene.
    void addWaitingFetch(const std::string& name);
    /// Places the waiting models of a fetched resource and redraws (the scene's).
    void setPlacer(std::function<void(const std::string&)> placer) { placer_ = std::move(placer); }
    /// Shows a message to the user (a message box in the program).
    void setUserMessage(std::function<void(const std::string&)> message) { message_ = std::move(message); }
    /// Files the description list was received into, for the subject to read.
    std::string descriptionListPath() const;
    bool descriptionListIdle() const { return downloadIdle_; }

    /// Fails a marked transfer without an answer or progress in time, and ends a
    /// description list without one; without a connection to the server, every
    /// open transfer fails at once (a timer calls this).
    void checkTimeouts(Clock::time_point now);
    void setClock(std::function<Clock::time_point()> clock) { clock_ = std::move(clock); }

    /// Whether an incoming file may be written: only into the package folder,
    /// only names an open request or the description list expects, bounded.
    bool acceptIncoming(const std::string& name, int folderId, std::uint64_t size) const;

    // Progress of the file connection (also called by tests).
    void onFileSent(const std::string& name, float fraction);
    void onFileReceived(const std::string& name, float fraction);
    /// An incoming file was given up before it was whole (its sender went or
    /// stopped): the requests that waited for it fail.
    void onFileDropped(const std::string& name);

private:
    using EventPtr = std::shared_ptr<yake::net::NetEvent>;

    bool send(const yake::net::NetEvent& event);
    void subscribe(yake::net::IServiceHost& host);
    std::string packagePath(const std::string& packageName);
    /// A package read or sent is of no more use: no file of it stays behind.
    void removePackage(const std::string& packageName);

    void onSendFileResponse(const std::string& request, const std::vector<std::string>& wanted);
    bool pack(const std::string& request, const std::vector<std::string>& wanted);
    void sendRequestFiles(const std::string& request);
    void onOffer(int kind, const std::string& request, const std::string& display,
                 const std::vector<std::string>& names, const std::vector<std::int32_t>& folderIds);
    void acceptSingle(const std::string& request, const TransferRequestInfo& info,
                      const std::vector<std::string>& names, const std::vector<std::int32_t>& folderIds);
    void acceptScene(const std::string& request, const TransferRequestInfo& info,
                     const std::vector<std::string>& names, const std::vector<std::int32_t>& folderIds);
    void onDescriptionList(const std::vector<std::string>& names);
    void updateReceiving(const std::string& request, const std::string& file, float fraction, bool received);
    void forwardToScenes(const std::string& request, float progress);
    void refreshExpected();
    void endDescriptionList(bool complete);

    /// A request ended; raises finished when it is the marked transfer.
    void finished(const std::string& request);
    /// A marked transfer failed: its row says so and the queue moves on.
    void failed(const std::string& request, const std::string& why);
    void touch(const std::string& request);
    void sendPropertyFor(const std::string& name, int kind);

    ITransferLibrary& library_;
    ITransferRows& rows_;
    std::shared_ptr<yake::net::INetEventConnection> connection_;
    std::function<bool()> connected_;
    int packageFolderId_ = -1;
    mutable std::mutex expectedMutex_;
    std::set<std::string> expected_; // what the network thread may accept
    yake::SignalConnectionGroup group_;

    std::map<std::string, TransferRequestInfo> requestInfo_;
    std::map<std::string, std::set<std::string>> sendFileSets_;
    std::map<std::string, std::vector<TransferFileRecord>> sendRecords_;
    std::map<std::string, std::vector<std::string>> packageOwners_;
    std::map<std::string, std::vector<TransferFileRecord>> receiveRecords_;
    std::map<std::string, std::vector<std::string>> receiveOwners_;
    std::map<std::string, std::vector<std::string>> dependencyOwners_; // names offered with -1
    std::vector<TransferFileRecord> downloadList_;
    bool downloadIdle_ = true;
    INetSubject* subject_ = nullptr;
    Clock::time_point downloadSince_{};
    std::set<std::string> waitingFetches_;
    std::set<std::string> abandoned_; // files of failed requests that may still arrive
    bool transferIdle_ = true;

    // The marked transfer.
    std::string marked_;
    bool markedDownload_ = false;
    bool answered_ = false;
    Clock::time_point markedSince_{};
    Clock::time_point lastProgress_{};

    std::function<void(const std::string&)> placer_;
    std::function<void(const std::string&)> message_;
    std::function<Clock::time_point()> clock_;

    boost::signals2::signal<void()> transferFinished_;
    boost::signals2::signal<void(const std::string&)> exists_, missing_;
    boost::signals2::signal<void(const ModelProperty&, int)> modelProperty_;
    boost::signals2::signal<void(const WallPaperProperty&, int)> wallpaperProperty_;
    boost::signals2::signal<void(const HouseProperty&, int)> houseProperty_;
    boost::signals2::signal<void(const SceneProperty&, int)> sceneProperty_;
};

/// The package of a resource: its name up to the last "." followed by ".nvsx".
std::string packageNameOf(const std::string& resourceName);

} // namespace collab
