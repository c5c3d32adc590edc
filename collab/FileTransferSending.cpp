// The file-transfer service's sending side: offers, packing and uploads.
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


// Sends the property message for kind: 1 house, 2 scene, 3 model, and any other value a wallpaper.
// Only model and wallpaper carry category and folder, which start at 0 and -1 before
// findResourceFolder runs.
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

// names[0] is the request and keys all state. Names from index 2 whose kind is 1 to 4 get a
// property message and are offered with folder id -1; the rest are left out. The name at index 1
// is never offered.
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
    // Remembers exactly what was offered, so pack can refuse names that were never offered.
    sendFileSets_[request] = std::set<std::string>(msg.names.begin(), msg.names.end());
    send(msg);
}

// Drops answers for unknown requests or with names that are not plain. Otherwise it packs what the
// server wants and starts sending only if packing succeeded.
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

// Writes one package per wanted name and lists the request under packageOwners_, so onFileSent can
// find it. An empty wanted list finishes the request at once. A write failure fails it and returns
// false, so nothing is sent.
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
        // Names outside the offered set are logged and skipped.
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
    // Every wanted name was unoffered, so there is nothing to send.
    if (records.empty()) {
        failed(request, "the server wants nothing that was offered");
        return false;
    }
    sendRecords_[request] = records;
    return true;
}

// Sends each record's package to all peers. A copy is walked because failed is called inside the
// loop, and the first failure stops the rest.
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

// Progress on a sent package updates every request that owns it. A request whose records are all
// complete is finished and removed from packageOwners_.
void IFileTransferService::onFileSent(const std::string& name, float fraction)
{
    auto owners = packageOwners_.find(name);
    if (owners == packageOwners_.end())
        return;
    const float f = clamp01(fraction);
    // A copy is walked because removeOwner changes this owners list during the loop.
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
    // open becomes true when a request still listed, with its info and records present, has this
    // package below 1.0.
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

} // namespace collab
