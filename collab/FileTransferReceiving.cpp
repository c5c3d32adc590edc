// The file-transfer service's receiving side: offers taken, downloads and the
// packages read into the library.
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


// Only sends the request message; no local state is set here.
void IFileTransferService::requestResource(const std::string& name)
{
    send(c2sUploadFileRequestMsg(name));
}

// Kind 0 is a single resource and kind 1 a scene, and any other kind is dropped. Every name must
// be plain, and names and folderIds pair up by index.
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
    // Type becomes 1 for kind 0 and 2 for kind 1. The row is shown unless the display text is
    // kHidden or this is a waiting fetch other than the marked one.
    TransferRequestInfo info{kind == 0 ? 1 : 2, display != kHidden && !waitingFetch, display};
    requestInfo_[request] = info;
    touch(request);
    if (kind == 0)
        acceptSingle(request, info, names, folderIds);
    else
        acceptScene(request, info, names, folderIds);
    // Rebuilds the expected set after the accept call has changed the owner maps.
    refreshExpected();
}

// Makes one record per offered name the library lacks, keyed by its package name, and replies with
// those package names. Names the library already has are skipped. The reply is sent in every case,
// even when it is empty or the request has failed.
void IFileTransferService::acceptSingle(const std::string& request, const TransferRequestInfo& info,
                                        const std::vector<std::string>& names,
                                        const std::vector<std::int32_t>& folderIds)
{
    std::vector<TransferFileRecord> records;
    std::vector<std::string> reply;
    for (std::size_t i = 0; i < names.size(); ++i) {
        int category = 0, folder = -1;
        // A resource found in a folder is refiled first; hasResource then decides whether it is
        // skipped.
        if (library_.findResourceFolder(names[i], category, folder))
            library_.refile(names[i]);
        if (library_.hasResource(names[i]))
            continue;
        const std::string package = packageNameOf(names[i]);
        // Several requests can wait on one package; each is listed once, so every owner gets its
        // progress.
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
    // An empty offer fails the request. An offer naming only resources already present completes
    // at once, and any scenes waiting on it get 1.0.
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
        // A waiting fetch hands the resource to placer_ instead of reporting it finished.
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

// Unlike acceptSingle, offered names are kept as they are rather than turned into package names.
// The first two are always asked for, and later ones are skipped when the library has them. Folder
// id -1 marks a dependency, owned through dependencyOwners_ so that forwardToScenes passes its
// completion to this scene.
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
    // This can only happen with an empty offer, since the first two names are never skipped.
    if (records.empty())
        failed(request, "the offer names nothing");
    refreshExpected();
    c2sUploadCommanMsg reply76;
    reply76.kind = 1;
    reply76.requestName = request;
    reply76.wanted = reply;
    send(reply76);
}

// The mutex pairs with the swap in refreshExpected. A file passes only into the package folder,
// within kMaxReceiveBytes, and when it is named in expected_.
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
    // Built outside the lock from every package awaited in receiveOwners_ plus the description
    // list, then swapped in, so the lock is held only for the swap.
    std::set<std::string> expected;
    for (const auto& owners : receiveOwners_)
        expected.insert(owners.first);
    for (const auto& r : downloadList_)
        expected.insert(r.fileName);
    std::lock_guard<std::mutex> lock(expectedMutex_);
    expected_.swap(expected);
}

// A file with owners updates each owning request, and a complete file stops counting as abandoned.
void IFileTransferService::onFileReceived(const std::string& name, float fraction)
{
    const float f = clamp01(fraction);
    auto owners = receiveOwners_.find(name);
    if (owners != receiveOwners_.end()) {
        if (f >= 1.0f)
            abandoned_.erase(name);
        // Iterates a copy because updateReceiving can remove this request from the owners list.
        for (const std::string& request : std::vector<std::string>(owners->second))
            updateReceiving(request, name, f, true);
        return;
    }
    // A complete file with no owners that was marked abandoned is deleted locally.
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
    // Progress on a listed file restarts downloadSince_. Once every listed file is done, the list
    // ends as a success.
    downloadSince_ = clock_();
    if (std::all_of(downloadList_.begin(), downloadList_.end(), [](const TransferFileRecord& r) { return r.done; }))
        endDescriptionList(true);
}

// A cut-off file fails every request that owned it. Otherwise, if a description list is running
// and names the file, the list ends as failed.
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

// Treats request as one file of each scene that lists it as a dependency. It passes
// received=false, so no package is read on the scene's behalf.
void IFileTransferService::forwardToScenes(const std::string& request, float progress)
{
    auto scenes = dependencyOwners_.find(request);
    if (scenes == dependencyOwners_.end())
        return;
    for (const std::string& scene : std::vector<std::string>(scenes->second))
        updateReceiving(scene, request, progress, false);
}

// Sets the fraction of each record named file, then takes the mean with progressOf for the row.
// received is false for progress forwarded from dependencies, so such progress never marks a
// package to read.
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
    // While incomplete, progress goes on to waiting scenes unless this request is itself a scene
    // (type 2). A package read here is removed, and a failed read fails the request.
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
    // The request's own package, in the package folder, is read only after every record is
    // complete.
    bool ownPackage = std::any_of(records->second.begin(), records->second.end(), [&](const TransferFileRecord& r) {
        return r.fileName == package && r.folderId == packageFolderId_;
    });
    if (ownPackage) {
        std::printf("receive new resource: %s\n", package.c_str());
        readFailed = !library_.readPackage(packagePath(package)) || readFailed;
        removePackage(package);
    }
    std::fflush(stdout);
    // All bookkeeping for the request is dropped before failed or finished runs.
    receiveRecords_.erase(request);
    removeOwner(receiveOwners_, request);
    removeOwner(dependencyOwners_, request);
    requestInfo_.erase(request);
    refreshExpected();
    // A failed read also drops any pending waiting fetch, so placer_ is not called for it.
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

} // namespace collab
