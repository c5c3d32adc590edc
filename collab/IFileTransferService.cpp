/*
 * Moves library resources to and from the collaboration server as packages. start hooks the file
 * connection's send, receive, accept and drop callbacks into this service, and subscribes handlers
 * for transfer-channel events. Requests live in several maps keyed by request name, recording what
 * each request sends, receives or depends on. failed() clears a request from all of them and
 * cascades to the scenes that used it. Only the one transfer marked by the queue has a deadline
 * and raises finished. A timer drives checkTimeouts with the injectable clock, and the
 * description-list fetch runs beside this, one at a time.
 */
#include "collab/IFileTransferService.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "collab/INetClientHost.h"
#include "collab/ITransferLibrary.h"
#include "collab/ITransferRows.h"
#include "collab/PropertyMessages.h"
#include "collab/TransferCatalogue.h"
#include "collab/TransferMessages.h"
#include "platform/corelane/net/FileService.h"
#include "platform/corelane/net/IServiceHost.h"
#include "resource_library/INetSubject.h"

#include "collab/FileTransferDetail.h"

namespace collab {

using namespace transfer_detail;

// Only the last dot counts: "chair.3ds" gives "chair.nvsx", "a.b.c" gives "a.b.nvsx", and a name
// with no dot, such as "chair", gives "chair.nvsx".
std::string packageNameOf(const std::string& resourceName)
{
    auto dot = resourceName.rfind('.');
    return (dot == std::string::npos ? resourceName : resourceName.substr(0, dot)) + ".nvsx";
}

IFileTransferService::IFileTransferService(ITransferLibrary& library, ITransferRows& rows)
    : library_(library), rows_(rows), clock_([] { return Clock::now(); })
{
}

IFileTransferService::~IFileTransferService()
{
    // Drops the event subscriptions, whose handlers capture `this`.
    group_.clear();
}

void IFileTransferService::start(yake::net::IServiceHost& host)
{
    // A host that is not a client host yields no connection: then no file callbacks are set up,
    // and connected() stays false.
    auto* client = dynamic_cast<INetClientHost*>(&host);
    startWith(host, client ? client->getEventConnection() : nullptr,
              [client] { return client && client->connected(); });
}

void IFileTransferService::startWith(yake::net::IServiceHost& host,
                                     std::shared_ptr<yake::net::INetEventConnection> connection,
                                     std::function<bool()> isConnected)
{
    logInfo(kChannel, "starting IFileTransferService");
    connection_ = std::move(connection);
    connected_ = std::move(isConnected);
    if (connection_) {
        packageFolderId_ = library_.packageFolderId();
        // Any id of zero or below is treated as a missing folder; the id is still handed to
        // setupFiles unchanged.
        if (packageFolderId_ <= 0)
            logInfo(kChannel, "no \"compressResource\" folder in the folder table: no file can travel");
        // Packages are the only files that travel: sent from and received into
        // the package folder.
        connection_->setupFiles({{packageFolderId_, library_.packageFolder()}},
                                [this](const yake::net::FileSRCallbackPara& p) { onFileSent(p.fileName, p.fraction); },
                                [this](const yake::net::FileSRCallbackPara& p) {
                                    onFileReceived(p.fileName, p.fraction);
                                },
                                5);
        // Each incoming file is written only if acceptIncoming approves its name, folder and size.
        connection_->setFileAcceptHook(
            [this](yake::net::PeerId, const std::string& name, int folderId, std::uint64_t size) {
                return acceptIncoming(name, folderId, size);
            });
        connection_->setFileDroppedHook([this](yake::net::PeerId, const std::string& name) { onFileDropped(name); });
        registerTransferCatalogue(*connection_);
    }
    // Subscriptions are made even without a connection, so events that do arrive still reach the
    // handlers.
    subscribe(host);
}

void IFileTransferService::stop()
{
    // Detaches the hooks so the connection stops calling into this service; the progress callbacks
    // given to setupFiles stay set.
    group_.clear();
    if (connection_) {
        connection_->setFileAcceptHook(nullptr);
        connection_->setFileDroppedHook(nullptr);
    }
}

void IFileTransferService::subscribe(yake::net::IServiceHost& host)
{
    // Each subscription listens on the transfer channel, unwraps the shared event and joins
    // group_, so stop and the destructor drop it. `host` is captured by reference and is used only
    // during this call.
    auto on = [this, &host](yake::net::NetEvent::id_type id, std::function<void(const yake::net::NetEvent&)> f) {
        group_ += host.subscribeToNetEvent(
            id, kTransferChannel,
            [f](const EventPtr& e, yake::net::ChannelId, yake::net::PeerId) { f(*e); });
    };
    on(kSendFileResponse, [this](const yake::net::NetEvent& e) {
        // The static_cast relies on each subscribed id carrying exactly the message type it is
        // cast to.
        const auto& m = static_cast<const s2cSendFileResponseMsg&>(e);
        onSendFileResponse(m.requestName, m.wanted);
    });
    on(kSendFileCommandResponse, [this](const yake::net::NetEvent& e) {
        const auto& m = static_cast<const s2cSendFileCommandResponseMsg&>(e);
        // A request that failed meanwhile has been erased from requestInfo_, so its late answer
        // sends nothing.
        if (connected() && requestInfo_.count(m.text))
            sendRequestFiles(m.text);
    });
    on(kUploadFileResource, [this](const yake::net::NetEvent& e) {
        const auto& m = static_cast<const s2cUploadFileResourceMsg&>(e);
        onOffer(m.kind, m.requestName, m.displayText, m.names, m.folderIds);
    });
    on(kDownloadResourceDesServer, [this](const yake::net::NetEvent& e) {
        onDescriptionList(static_cast<const s2cDownloadResourceDes&>(e).names);
    });
    on(kResourceExistReply, [this](const yake::net::NetEvent& e) {
        const auto& m = static_cast<const s2cResourceExistMsg&>(e);
        // Only exactly 1 counts as present; any other value reports the resource as missing.
        if (m.exists == 1)
            exists_(m.name);
        else
            missing_(m.name);
    });
    on(kModelProperty, [this](const yake::net::NetEvent& e) {
        const auto& m = static_cast<const c2sEvtModelPropertyMsg&>(e);
        modelProperty_(m.record, m.code);
    });
    on(kWallpaperProperty, [this](const yake::net::NetEvent& e) {
        const auto& m = static_cast<const c2sEvtWallpaperPropertyMsg&>(e);
        wallpaperProperty_(m.record, m.code);
    });
    on(kHouseProperty, [this](const yake::net::NetEvent& e) {
        const auto& m = static_cast<const c2sEvtHousePropertyMsg&>(e);
        houseProperty_(m.record, m.code);
    });
    on(kSceneProperty, [this](const yake::net::NetEvent& e) {
        const auto& m = static_cast<const c2sEvtScenePropertyMsg&>(e);
        sceneProperty_(m.record, m.code);
    });
}

bool IFileTransferService::connected() const
{
    // connected_ may be empty, for example before start, so it is tested before it is called.
    return connection_ && connected_ && connected_();
}

bool IFileTransferService::send(const yake::net::NetEvent& event)
{
    // The && short-circuits, so nothing is sent while disconnected, and the result is false.
    return connected() && connection_->sendEvent(event, yake::net::SendOptions().setChannel(kTransferChannel));
}

bool IFileTransferService::sendEvent(const yake::net::NetEvent& event)
{
    return send(event);
}

boost::signals2::connection IFileTransferService::connectTransferFinished(std::function<void()> handler)
{
    return transferFinished_.connect(std::move(handler));
}
boost::signals2::connection IFileTransferService::connectResourceExists(std::function<void(const std::string&)> h)
{
    return exists_.connect(std::move(h));
}
boost::signals2::connection IFileTransferService::connectResourceMissing(std::function<void(const std::string&)> h)
{
    return missing_.connect(std::move(h));
}
boost::signals2::connection
IFileTransferService::connectModelProperty(std::function<void(const ModelProperty&, int)> h)
{
    return modelProperty_.connect(std::move(h));
}
boost::signals2::connection
IFileTransferService::connectWallpaperProperty(std::function<void(const WallPaperProperty&, int)> h)
{
    return wallpaperProperty_.connect(std::move(h));
}
boost::signals2::connection
IFileTransferService::connectHouseProperty(std::function<void(const HouseProperty&, int)> h)
{
    return houseProperty_.connect(std::move(h));
}
boost::signals2::connection
IFileTransferService::connectSceneProperty(std::function<void(const SceneProperty&, int)> h)
{
    return sceneProperty_.connect(std::move(h));
}

void IFileTransferService::markTransfer(const std::string& name, bool download)
{
    marked_ = name;
    markedDownload_ = download;
    answered_ = false;
    // Both clocks restart here: answered_ stays false until touch() sees the first sign of life
    // from the server.
    markedSince_ = lastProgress_ = clock_();
}

void IFileTransferService::addWaitingFetch(const std::string& name)
{
    waitingFetches_.insert(name);
}

std::string IFileTransferService::packagePath(const std::string& packageName)
{
    return library_.packageFolder() + packageName;
}

void IFileTransferService::removePackage(const std::string& packageName)
{
    std::remove(packagePath(packageName).c_str());
}

std::string IFileTransferService::descriptionListPath() const
{
    return library_.packageFolder() + kDescriptionFile;
}

void IFileTransferService::touch(const std::string& request)
{
    // Only the marked transfer resets the stall timer; progress of dependencies or fetches does
    // not.
    if (request == marked_) {
        answered_ = true;
        lastProgress_ = clock_();
    }
}

void IFileTransferService::finished(const std::string& request)
{
    // With nothing marked, a finishing request raises nothing, which keeps dependencies and
    // fetches from advancing the queue.
    if (marked_.empty() || request != marked_)
        return;
    marked_.clear();
    transferFinished_();
}

void IFileTransferService::failed(const std::string& request, const std::string& why)
{
    logInfo(kChannel, "transfer of '" + request + "' failed: " + why);
    // The scenes that wait for this resource cannot complete either.
    std::vector<std::string> scenes;
    auto waiting = dependencyOwners_.find(request);
    if (waiting != dependencyOwners_.end()) {
        // The scene list is copied before erasing, because it drives the recursion at the end.
        scenes = waiting->second;
        dependencyOwners_.erase(waiting);
    }
    // Collects the keys (file or package names) whose owner list contains this request.
    const auto ownedBy = [&request](const std::map<std::string, std::vector<std::string>>& table) {
        std::vector<std::string> names;
        for (const auto& owners : table)
            if (std::find(owners.second.begin(), owners.second.end(), request) != owners.second.end())
                names.push_back(owners.first);
        return names;
    };
    // These are gathered before removeOwner strips the request, after which that ownership could
    // no longer be found.
    const std::vector<std::string> files = ownedBy(receiveOwners_);
    const std::vector<std::string> packed = ownedBy(packageOwners_);
    requestInfo_.erase(request);
    sendRecords_.erase(request);
    receiveRecords_.erase(request);
    removeOwner(packageOwners_, request);
    removeOwner(receiveOwners_, request);
    removeOwner(dependencyOwners_, request);
    refreshExpected();
    // What arrived for it is not read, and what is still on its way is removed
    // when it lands.
    for (const std::string& file : files)
        if (!receiveOwners_.count(file)) {
            abandoned_.insert(file);
            removePackage(file);
        }
    for (const std::string& package : packed)
        if (!packageOwners_.count(package))
            removePackage(package);
    // Only the marked transfer updates its row and raises finished, so the queue moves on exactly
    // once for it.
    if (!marked_.empty() && request == marked_) {
        rows_.setRowFailed(request, markedDownload_ ? "下载失败" : "上传失败");
        marked_.clear();
        transferFinished_();
    }
    for (const std::string& scene : scenes)
        if (scene != request)
            failed(scene, "'" + request + "', which it uses, did not arrive");
}

// The description list.

void IFileTransferService::downloadResources(INetSubject* subject)
{
    // Only one list fetch runs at a time; calls made while offline or busy are ignored.
    if (!connected() || !downloadIdle_)
        return;
    downloadIdle_ = false;
    subject_ = subject;
    downloadSince_ = clock_();
    // A list of an earlier run must not be shown for this one.
    std::ofstream(descriptionListPath(), std::ios::binary | std::ios::trunc);
    // The opening request carries 0; the acknowledgement after a list arrives carries 1.
    send(c2sDownloadResourceDes(0));
}

void IFileTransferService::onDescriptionList(const std::vector<std::string>& names)
{
    // A list that arrives after its fetch already ended, for example after a timeout, is dropped.
    if (downloadIdle_)
        return;
    // One bad name rejects the whole list; the fetch keeps waiting and can still time out.
    if (!plainNames(names)) {
        logInfo(kChannel, "description list 78 ignored: a name is not a plain file name");
        return;
    }
    // An empty list ends the fetch as incomplete, so the file is emptied and the subject is still
    // told.
    if (names.empty()) {
        endDescriptionList(false);
        return;
    }
    downloadList_.clear();
    for (const auto& n : names)
        downloadList_.push_back({n, 0, false, 0.0f});
    // The answer window restarts for the files to come.
    downloadSince_ = clock_();
    refreshExpected();
    send(c2sDownloadResourceDes(1));
}

void IFileTransferService::endDescriptionList(bool complete)
{
    // On an incomplete end, the file is emptied so that the subject never reads a partial list.
    if (!complete)
        std::ofstream(descriptionListPath(), std::ios::binary | std::ios::trunc);
    downloadIdle_ = true;
    downloadList_.clear();
    refreshExpected();
    // subject_ is cleared before update(), so an update that starts a new fetch keeps its own
    // subject.
    INetSubject* subject = subject_;
    subject_ = nullptr;
    if (subject)
        subject->update();
}

void IFileTransferService::checkTimeouts(Clock::time_point now)
{
    if (!connected()) {
        // Nothing more can come or go: every open transfer ends now.
        std::vector<std::string> open;
        for (const auto& info : requestInfo_)
            open.push_back(info.first);
        // The marked transfer may not be in requestInfo_ yet, so it is added on its own.
        if (!marked_.empty() && !requestInfo_.count(marked_))
            open.push_back(marked_);
        for (const std::string& request : open)
            if (requestInfo_.count(request) || request == marked_)
                failed(request, "the server is lost");
        if (!downloadIdle_) {
            logInfo(kChannel, "description list: the server is lost");
            endDescriptionList(false);
        }
        return;
    }
    if (!marked_.empty()) {
        // With 30 s and 60 s bounds: marked at 0 s with no answer, it fails after 30 s. If
        // answered at 10 s with no further progress, it fails after 70 s.
        if (!answered_ && now - markedSince_ > kAnswerWithin)
            failed(marked_, "no answer from the server");
        else if (answered_ && now - lastProgress_ > kStallAfter)
            failed(marked_, "no progress");
    }
    // The list fetch gets the same 30-second bound, measured from its last restart.
    if (!downloadIdle_ && now - downloadSince_ > kAnswerWithin) {
        logInfo(kChannel, "description list: no answer from the server");
        endDescriptionList(false);
    }
}

} // namespace collab
