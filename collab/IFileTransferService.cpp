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

namespace collab {

namespace {

const char* const kChannel = "IFileTransferService";
constexpr yake::net::ChannelId kTransferChannel = 3;

bool plainNames(const std::vector<std::string>& names)
{
    return std::all_of(names.begin(), names.end(),
                       [](const std::string& n) { return yake::net::FileService::isPlainFileName(n); });
}

float clamp01(float f)
{
    return f < 0.0f ? 0.0f : (f > 1.0f ? 1.0f : f);
}

// Mean of the fractions, and whether every record reached 1.0.
float progressOf(const std::vector<TransferFileRecord>& records, bool& complete)
{
    complete = !records.empty();
    float sum = 0.0f;
    for (const auto& r : records) {
        sum += r.fraction;
        complete = complete && r.fraction >= 1.0f;
    }
    return records.empty() ? 0.0f : (complete ? 1.0f : sum / static_cast<float>(records.size()));
}

void removeOwner(std::map<std::string, std::vector<std::string>>& owners, const std::string& request)
{
    for (auto it = owners.begin(); it != owners.end();) {
        auto& list = it->second;
        list.erase(std::remove(list.begin(), list.end(), request), list.end());
        it = list.empty() ? owners.erase(it) : std::next(it);
    }
}

} // namespace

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
    group_.clear();
}

void IFileTransferService::start(yake::net::IServiceHost& host)
{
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
        connection_->setFileAcceptHook(
            [this](yake::net::PeerId, const std::string& name, int folderId, std::uint64_t size) {
                return acceptIncoming(name, folderId, size);
            });
        connection_->setFileDroppedHook([this](yake::net::PeerId, const std::string& name) { onFileDropped(name); });
        registerTransferCatalogue(*connection_);
    }
    subscribe(host);
}

void IFileTransferService::stop()
{
    group_.clear();
    if (connection_) {
        connection_->setFileAcceptHook(nullptr);
        connection_->setFileDroppedHook(nullptr);
    }
}

void IFileTransferService::subscribe(yake::net::IServiceHost& host)
{
    auto on = [this, &host](yake::net::NetEvent::id_type id, std::function<void(const yake::net::NetEvent&)> f) {
        group_ += host.subscribeToNetEvent(
            id, kTransferChannel,
            [f](const EventPtr& e, yake::net::ChannelId, yake::net::PeerId) { f(*e); });
    };
    on(kSendFileResponse, [this](const yake::net::NetEvent& e) {
        const auto& m = static_cast<const s2cSendFileResponseMsg&>(e);
        onSendFileResponse(m.requestName, m.wanted);
    });
    on(kSendFileCommandResponse, [this](const yake::net::NetEvent& e) {
        const auto& m = static_cast<const s2cSendFileCommandResponseMsg&>(e);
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
    return connection_ && connected_ && connected_();
}

bool IFileTransferService::send(const yake::net::NetEvent& event)
{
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
    if (request == marked_) {
        answered_ = true;
        lastProgress_ = clock_();
    }
}

void IFileTransferService::finished(const std::string& request)
{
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
        scenes = waiting->second;
        dependencyOwners_.erase(waiting);
    }
    const auto ownedBy = [&request](const std::map<std::string, std::vector<std::string>>& table) {
        std::vector<std::string> names;
        for (const auto& owners : table)
            if (std::find(owners.second.begin(), owners.second.end(), request) != owners.second.end())
                names.push_back(owners.first);
        return names;
    };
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
    if (!marked_.empty() && request == marked_) {
        rows_.setRowFailed(request, markedDownload_ ? "下载失败" : "上传失败");
        marked_.clear();
        transferFinished_();
    }
    for (const std::string& scene : scenes)
        if (scene != request)
            failed(scene, "'" + request + "', which it uses, did not arrive");
}

// ---- sending ----

void IFileTransferService::sendPropertyFor(const std::string& name, int kind)
{
    int category = 0, folder = -1;
    library_.findResourceFolder(name, category, folder);
    std::string caption = library_.caption(name);
    switch (kind) {
    case 1: {
        HouseProperty p;
        p.resourceName = name;
        p.caption = caption;
        send(c2sEvtHousePropertyMsg(p));
        break;
    }
    case 2: {
        SceneProperty p;
        p.resourceName = name;
        p.caption = caption;
        send(c2sEvtScenePropertyMsg(p));
        break;
    }
    case 3: {
        ModelProperty p;
        p.resourceName = name;
        p.caption = caption;
        p.category = category;
        p.folder = folder;
        send(c2sEvtModelPropertyMsg(p));
        break;
    }
    default: {
        WallPaperProperty p;
        p.resourceName = name;
        p.caption = caption;
        p.category = category;
        p.folder = folder;
        send(c2sEvtWallpaperPropertyMsg(p));
    }
    }
}

void IFileTransferService::sendFiles(const std::string& displayText, const std::vector<std::string>& names,
                                     const std::vector<int>& folderIds)
{
    if (!connected() || names.empty() || folderIds.size() != names.size())
        return;
    const std::string& request = names[0];
    TransferRequestInfo info{library_.kindOf(request), displayText != kHidden, displayText};
    requestInfo_[request] = info;
    if (info.show) {
        rows_.showList();
        rows_.setRowLabel(request, displayText);
    }
    std::vector<int> ids = folderIds;
    bool announced = false;
    for (std::size_t i = 2; i < names.size(); ++i) {
        int kind = library_.kindOf(names[i]);
        if (kind < 1 || kind > 4)
            continue;
        sendPropertyFor(names[i], kind);
        ids[i] = -1;
        announced = true;
    }
    c2sSendFileRequestMsg msg;
    msg.type = info.type;
    msg.names.push_back(request);
    msg.folderIds.push_back(ids[0]);
    for (std::size_t i = 2; announced && i < names.size(); ++i)
        if (ids[i] == -1) {
            msg.names.push_back(names[i]);
            msg.folderIds.push_back(-1);
        }
    sendFileSets_[request] = std::set<std::string>(msg.names.begin(), msg.names.end());
    send(msg);
}

void IFileTransferService::onSendFileResponse(const std::string& request, const std::vector<std::string>& wanted)
{
    if (!connected() || !requestInfo_.count(request))
        return;
    if (!plainNames(wanted)) {
        logInfo(kChannel, "answer 71 for '" + request + "' ignored: a name is not a plain file name");
        return;
    }
    touch(request);
    if (pack(request, wanted))
        sendRequestFiles(request);
}

bool IFileTransferService::pack(const std::string& request, const std::vector<std::string>& wanted)
{
    const TransferRequestInfo info = requestInfo_[request];
    if (wanted.empty()) {
        // The server has it all already.
        rows_.setRowProgress(request, 1.0f);
        requestInfo_.erase(request);
        finished(request);
        return false;
    }
    auto set = sendFileSets_.find(request);
    if (set == sendFileSets_.end())
        return false;
    std::vector<TransferFileRecord> records;
    for (const std::string& name : wanted) {
        if (info.type != 2 && wanted.size() > 1 && message_)
            message_("error in IFileTransferService::onProSendUnSceneFileResponseMsg!");
        if (!set->second.count(name)) {
            logInfo(kChannel, "answer 71 for '" + request + "' wants '" + name + "', which it was not offered");
            continue;
        }
        const std::string package = packageNameOf(name);
        // A scene's own package refers to the resources it uses; they go in
        // their own (also when the server wants only them: the first wanted
        // name is then no scene).
        const bool sceneEntries = info.type == 2 && (name == request || library_.kindOf(name) == 0);
        if (!library_.writePackage(name, packagePath(package), sceneEntries)) {
            failed(request, "the package of '" + name + "' could not be written");
            return false;
        }
        records.push_back({package, packageFolderId_, false, 0.0f});
        auto& owners = packageOwners_[package];
        if (std::find(owners.begin(), owners.end(), request) == owners.end())
            owners.push_back(request);
    }
    if (records.empty()) {
        failed(request, "the server wants nothing that was offered");
        return false;
    }
    sendRecords_[request] = records;
    return true;
}

void IFileTransferService::sendRequestFiles(const std::string& request)
{
    auto it = sendRecords_.find(request);
    if (it == sendRecords_.end())
        return;
    for (const auto& r : std::vector<TransferFileRecord>(it->second))
        if (!connection_->sendFile(r.fileName, r.folderId, yake::net::kAllPeers)) {
            failed(request, "'" + r.fileName + "' could not be sent");
            return;
        }
}

void IFileTransferService::onFileSent(const std::string& name, float fraction)
{
    auto owners = packageOwners_.find(name);
    if (owners == packageOwners_.end())
        return;
    const float f = clamp01(fraction);
    for (const std::string& request : std::vector<std::string>(owners->second)) {
        auto info = requestInfo_.find(request);
        auto records = sendRecords_.find(request);
        if (info == requestInfo_.end() || records == sendRecords_.end())
            continue;
        for (auto& r : records->second)
            if (r.fileName == name) {
                r.fraction = f;
                r.done = f >= 1.0f;
            }
        touch(request);
        bool complete = false;
        float progress = progressOf(records->second, complete);
        if (info->second.show)
            rows_.setRowProgress(request, progress);
        if (complete) {
            requestInfo_.erase(info);
            removeOwner(packageOwners_, request);
            finished(request);
        }
    }
    if (f < 1.0f)
        return;
    // The local copy is cut once no open request still sends it.
    auto still = packageOwners_.find(name);
    bool open = false;
    if (still != packageOwners_.end())
        for (const std::string& request : still->second) {
            auto records = sendRecords_.find(request);
            if (requestInfo_.count(request) && records != sendRecords_.end())
                for (const auto& r : records->second)
                    open = open || (r.fileName == name && r.fraction < 1.0f);
        }
    if (!open)
        removePackage(name);
}

// ---- receiving ----

void IFileTransferService::requestResource(const std::string& name)
{
    send(c2sUploadFileRequestMsg(name));
}

void IFileTransferService::onOffer(int kind, const std::string& request, const std::string& display,
                                   const std::vector<std::string>& names, const std::vector<std::int32_t>& folderIds)
{
    if (kind != 0 && kind != 1)
        return;
    if (!yake::net::FileService::isPlainFileName(request) || !plainNames(names) || folderIds.size() != names.size()) {
        logInfo(kChannel, "offer 75 ignored: a name is not a plain file name");
        return;
    }
    // A fetch for waiting models travels without a row in the transfer list.
    const bool waitingFetch = waitingFetches_.count(request) && request != marked_;
    TransferRequestInfo info{kind == 0 ? 1 : 2, display != kHidden && !waitingFetch, display};
    requestInfo_[request] = info;
    touch(request);
    if (kind == 0)
        acceptSingle(request, info, names, folderIds);
    else
        acceptScene(request, info, names, folderIds);
    refreshExpected();
}

void IFileTransferService::acceptSingle(const std::string& request, const TransferRequestInfo& info,
                                        const std::vector<std::string>& names,
                                        const std::vector<std::int32_t>& folderIds)
{
    std::vector<TransferFileRecord> records;
    std::vector<std::string> reply;
    for (std::size_t i = 0; i < names.size(); ++i) {
        int category = 0, folder = -1;
        if (library_.findResourceFolder(names[i], category, folder))
            library_.refile(names[i]);
        if (library_.hasResource(names[i]))
            continue;
        const std::string package = packageNameOf(names[i]);
        auto& owners = receiveOwners_[package];
        if (std::find(owners.begin(), owners.end(), request) == owners.end())
            owners.push_back(request);
        reply.push_back(package);
        records.push_back({package, folderIds[i], false, 0.0f});
    }
    receiveRecords_[request] = records;
    if (info.show) {
        rows_.showList();
        rows_.setRowLabel(request, info.displayText);
    }
    if (names.empty()) {
        receiveRecords_.erase(request);
        failed(request, "the offer names nothing");
    } else if (records.empty()) {
        // Nothing new: done, also for the scenes that wait for it.
        if (info.show)
            rows_.setRowProgress(request, 1.0f);
        receiveRecords_.erase(request);
        forwardToScenes(request, 1.0f);
        dependencyOwners_.erase(request);
        requestInfo_.erase(request);
        if (waitingFetches_.erase(request)) {
            if (placer_)
                placer_(request);
        } else {
            finished(request);
        }
    }
    // What this reply asks for must be accepted before the server can answer it.
    refreshExpected();
    c2sUploadCommanMsg reply76;
    reply76.kind = 0;
    reply76.requestName = request;
    reply76.wanted = reply;
    send(reply76);
}

void IFileTransferService::acceptScene(const std::string& request, const TransferRequestInfo& info,
                                       const std::vector<std::string>& names,
                                       const std::vector<std::int32_t>& folderIds)
{
    std::vector<TransferFileRecord> records;
    std::vector<std::string> reply;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i >= 2 && library_.hasResource(names[i]))
            continue;
        auto& owners = folderIds[i] == -1 ? dependencyOwners_[names[i]] : receiveOwners_[names[i]];
        if (std::find(owners.begin(), owners.end(), request) == owners.end())
            owners.push_back(request);
        reply.push_back(names[i]);
        records.push_back({names[i], folderIds[i], false, 0.0f});
    }
    if (info.show) {
        rows_.showList();
        // A queued download already has its row: it is relabelled, not repeated.
        if (rows_.hasRow(request))
            rows_.setRowLabel(request, info.displayText);
        else
            rows_.addTransferRow(request, info.displayText, true, 0.0f);
    }
    receiveRecords_[request] = records;
    if (records.empty())
        failed(request, "the offer names nothing");
    refreshExpected();
    c2sUploadCommanMsg reply76;
    reply76.kind = 1;
    reply76.requestName = request;
    reply76.wanted = reply;
    send(reply76);
}

bool IFileTransferService::acceptIncoming(const std::string& name, int folderId, std::uint64_t size) const
{
    std::lock_guard<std::mutex> lock(expectedMutex_);
    bool ok = folderId == packageFolderId_ && size <= kMaxReceiveBytes && expected_.count(name) != 0;
    if (!ok)
        logInfo(kChannel, "incoming file '" + name + "' refused: not expected");
    return ok;
}

void IFileTransferService::refreshExpected()
{
    std::set<std::string> expected;
    for (const auto& owners : receiveOwners_)
        expected.insert(owners.first);
    for (const auto& r : downloadList_)
        expected.insert(r.fileName);
    std::lock_guard<std::mutex> lock(expectedMutex_);
    expected_.swap(expected);
}

void IFileTransferService::onFileReceived(const std::string& name, float fraction)
{
    const float f = clamp01(fraction);
    auto owners = receiveOwners_.find(name);
    if (owners != receiveOwners_.end()) {
        if (f >= 1.0f)
            abandoned_.erase(name);
        for (const std::string& request : std::vector<std::string>(owners->second))
            updateReceiving(request, name, f, true);
        return;
    }
    if (f >= 1.0f && abandoned_.erase(name)) {
        // Landed after its request had failed.
        removePackage(name);
        return;
    }
    bool listed = false;
    for (auto& r : downloadList_)
        if (r.fileName == name) {
            listed = true;
            r.done = r.done || f >= 1.0f;
        }
    if (!listed)
        return;
    downloadSince_ = clock_();
    if (std::all_of(downloadList_.begin(), downloadList_.end(), [](const TransferFileRecord& r) { return r.done; }))
        endDescriptionList(true);
}

void IFileTransferService::onFileDropped(const std::string& name)
{
    abandoned_.erase(name);
    auto owners = receiveOwners_.find(name);
    if (owners != receiveOwners_.end()) {
        for (const std::string& request : std::vector<std::string>(owners->second))
            failed(request, "'" + name + "' was cut off before it was whole");
        return;
    }
    if (!downloadIdle_ && std::any_of(downloadList_.begin(), downloadList_.end(),
                                      [&](const TransferFileRecord& r) { return r.fileName == name; })) {
        logInfo(kChannel, "description list: '" + name + "' was cut off before it was whole");
        endDescriptionList(false);
    }
}

void IFileTransferService::forwardToScenes(const std::string& request, float progress)
{
    auto scenes = dependencyOwners_.find(request);
    if (scenes == dependencyOwners_.end())
        return;
    for (const std::string& scene : std::vector<std::string>(scenes->second))
        updateReceiving(scene, request, progress, false);
}

void IFileTransferService::updateReceiving(const std::string& request, const std::string& file, float f,
                                           bool received)
{
    auto records = receiveRecords_.find(request);
    if (records == receiveRecords_.end() || records->second.empty())
        return;
    const std::string package = packageNameOf(request);
    bool isPackage = false;
    for (auto& r : records->second)
        if (r.fileName == file) {
            r.fraction = f;
            r.done = f >= 1.0f;
            isPackage = isPackage || (received && r.folderId == packageFolderId_);
        }
    touch(request);
    bool complete = false;
    const float progress = progressOf(records->second, complete);
    auto infoIt = requestInfo_.find(request);
    const TransferRequestInfo info = infoIt == requestInfo_.end() ? TransferRequestInfo{} : infoIt->second;
    if (info.show)
        rows_.setRowProgress(request, progress);

    // Only a package that arrived for this request is read and cut.
    const bool readHere = f >= 1.0f && isPackage && file != package;
    bool readFailed = false;
    if (readHere) {
        std::printf("receive new resource: %s\n", file.c_str());
        readFailed = !library_.readPackage(packagePath(file));
    }
    if (!complete) {
        if (info.type != 2)
            forwardToScenes(request, progress);
        if (readHere)
            removePackage(file);
        if (readFailed)
            failed(request, "package '" + file + "' did not read");
        return;
    }
    if (readHere)
        removePackage(file);
    bool ownPackage = std::any_of(records->second.begin(), records->second.end(), [&](const TransferFileRecord& r) {
        return r.fileName == package && r.folderId == packageFolderId_;
    });
    if (ownPackage) {
        std::printf("receive new resource: %s\n", package.c_str());
        readFailed = !library_.readPackage(packagePath(package)) || readFailed;
        removePackage(package);
    }
    std::fflush(stdout);
    receiveRecords_.erase(request);
    removeOwner(receiveOwners_, request);
    removeOwner(dependencyOwners_, request);
    requestInfo_.erase(request);
    refreshExpected();
    if (readFailed) {
        waitingFetches_.erase(request);
        failed(request, "a package did not read");
        return;
    }
    // The resource is in: the scenes that wait for it go on.
    if (info.type != 2) {
        forwardToScenes(request, 1.0f);
        dependencyOwners_.erase(request);
    }
    if (waitingFetches_.erase(request)) {
        if (placer_)
            placer_(request);
    } else {
        finished(request);
    }
}

// ---- description list ----

void IFileTransferService::downloadResources(INetSubject* subject)
{
    if (!connected() || !downloadIdle_)
        return;
    downloadIdle_ = false;
    subject_ = subject;
    downloadSince_ = clock_();
    // A list of an earlier run must not be shown for this one.
    std::ofstream(descriptionListPath(), std::ios::binary | std::ios::trunc);
    send(c2sDownloadResourceDes(0));
}

void IFileTransferService::onDescriptionList(const std::vector<std::string>& names)
{
    if (downloadIdle_)
        return;
    if (!plainNames(names)) {
        logInfo(kChannel, "description list 78 ignored: a name is not a plain file name");
        return;
    }
    if (names.empty()) {
        endDescriptionList(false);
        return;
    }
    downloadList_.clear();
    for (const auto& n : names)
        downloadList_.push_back({n, 0, false, 0.0f});
    downloadSince_ = clock_();
    refreshExpected();
    send(c2sDownloadResourceDes(1));
}

void IFileTransferService::endDescriptionList(bool complete)
{
    if (!complete)
        std::ofstream(descriptionListPath(), std::ios::binary | std::ios::trunc);
    downloadIdle_ = true;
    downloadList_.clear();
    refreshExpected();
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
        if (!answered_ && now - markedSince_ > kAnswerWithin)
            failed(marked_, "no answer from the server");
        else if (answered_ && now - lastProgress_ > kStallAfter)
            failed(marked_, "no progress");
    }
    if (!downloadIdle_ && now - downloadSince_ > kAnswerWithin) {
        logInfo(kChannel, "description list: no answer from the server");
        endDescriptionList(false);
    }
}

} // namespace collab
