/*
 * Receives packages and property records from logged-in clients and offers stored packages back.
 * It works with ResourceStore for what is kept and with the server's file-transfer hooks for the
 * bytes. An upload passes through onSendRequest, which marks names as expected, then acceptFile,
 * which applies limits per account, address and disk. receiveFolder then gives a staging folder
 * per peer, and onReceived checks the package index, hard-links the file into the package folder
 * and adds a store entry. Downloads go through onResourceWanted, which remembers what it offered,
 * and onUploadCommand, which sends only names offered before. Per-peer state lives in clients_
 * under mutex_, made by clientOf and dropped when the peer leaves.
 */
#include "tools/collab_server/TransferServerService.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include <sys/statvfs.h>
#include <unistd.h>

#include "collab/IFileTransferService.h"
#include "collab/INetClientHost.h"
#include "collab/PropertyMessages.h"
#include "collab/TransferCatalogue.h"
#include "collab/TransferMessages.h"
#include "platform/corelane/net/BitReader.h"
#include "platform/corelane/net/BitWriter.h"
#include "platform/corelane/net/FileService.h"
#include "platform/corelane/net/IServiceHost.h"
#include "platform/win/AtomicFile.h"
#include "resource_library/ResourcePackage.h"
#include "tools/collab_server/CollabServer.h"
#include "tools/collab_server/FieldBounds.h"

namespace collab_server {

namespace {

const char* const kChannel = "TransferServerService";
using yake::net::PeerId;

bool plain(const std::string& name)
{
    return yake::net::FileService::isPlainFileName(name);
}

// A caption as one field of one list row: control bytes (tab, CR, LF, ...) become spaces.
std::string listField(std::string text)
{
    // Control bytes become spaces, so a caption cannot break the tab- and newline-separated rows
    // that writeList writes.
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    return text;
}

std::string megabytes(std::uint64_t bytes)
{
    // The shift truncates: 1.5 MiB shows as "1 MB".
    return std::to_string(bytes >> 20) + " MB";
}

std::string bytesOf(const yake::net::NetEvent& e)
{
    // The packed bytes of a message are what a record stores and what its quota counts.
    std::vector<std::uint8_t> out;
    yake::net::BitWriter w(out);
    e.pack(w);
    w.flush();
    return std::string(out.begin(), out.end());
}

// The property message of a record kind (1 house, 2 scene, 3 model, 4 picture).
std::unique_ptr<yake::net::NetEvent> recordMessage(int kind)
{
    // This is the reverse of kindOfMessage. Any other kind gives null.
    switch (kind) {
    case 1:
        return std::make_unique<collab::c2sEvtHousePropertyMsg>();
    case 2:
        return std::make_unique<collab::c2sEvtScenePropertyMsg>();
    case 3:
        return std::make_unique<collab::c2sEvtModelPropertyMsg>();
    case 4:
        return std::make_unique<collab::c2sEvtWallpaperPropertyMsg>();
    default:
        return nullptr;
    }
}

int kindOfMessage(yake::net::NetEvent::id_type id)
{
    switch (id) {
    case collab::kHouseProperty:
        return 1;
    case collab::kSceneProperty:
        return 2;
    case collab::kModelProperty:
        return 3;
    case collab::kWallpaperProperty:
        return 4;
    default:
        return 0;
    }
}

template <class Msg>
bool nameAndCaption(const yake::net::NetEvent& e, std::string& name, std::string& caption)
{
    // The static_cast relies on the caller matching Msg to e.id(). The result is always true.
    const auto& m = static_cast<const Msg&>(e);
    name = m.record.resourceName;
    caption = m.record.caption;
    return true;
}

void recordNameAndCaption(const yake::net::NetEvent& e, std::string& name, std::string& caption)
{
    switch (e.id()) {
    case collab::kModelProperty:
        nameAndCaption<collab::c2sEvtModelPropertyMsg>(e, name, caption);
        break;
    case collab::kWallpaperProperty:
        nameAndCaption<collab::c2sEvtWallpaperPropertyMsg>(e, name, caption);
        break;
    case collab::kHouseProperty:
        nameAndCaption<collab::c2sEvtHousePropertyMsg>(e, name, caption);
        break;
    default:
        // Every id not matched above is read as a scene property.
        nameAndCaption<collab::c2sEvtScenePropertyMsg>(e, name, caption);
    }
}

// Sets the code of a property message.
void setCode(yake::net::NetEvent& e, std::int32_t code)
{
    switch (e.id()) {
    case collab::kModelProperty:
        static_cast<collab::c2sEvtModelPropertyMsg&>(e).code = code;
        break;
    case collab::kWallpaperProperty:
        static_cast<collab::c2sEvtWallpaperPropertyMsg&>(e).code = code;
        break;
    case collab::kHouseProperty:
        static_cast<collab::c2sEvtHousePropertyMsg&>(e).code = code;
        break;
    default:
        // As in recordNameAndCaption, every id not matched above is taken as a scene property.
        static_cast<collab::c2sEvtScenePropertyMsg&>(e).code = code;
    }
}

} // namespace

TransferServerService::TransferServerService(ResourceStore& store, Options options, Hooks hooks)
    : store_(store), options_(std::move(options)), hooks_(std::move(hooks))
{
    // The default is the package folder's path plus ".staging/". A folder of "packages/" gives
    // "packages/.staging/", and "/srv/pkg" gives "/srv/pkg.staging/".
    if (options_.stagingFolder.empty())
        options_.stagingFolder = options_.packageFolder + ".staging/";
}

std::string TransferServerService::stagingOf(PeerId peer) const
{
    // There is one subfolder per peer: peer 7 gets "<staging>7/".
    return options_.stagingFolder + std::to_string(peer) + "/";
}

std::string TransferServerService::who(PeerId peer) const
{
    const std::string ip = hooks_.peerIp ? hooks_.peerIp(peer) : std::string();
    return "peer " + std::to_string(peer) + (ip.empty() ? std::string() : " from " + ip);
}

std::uint64_t TransferServerService::freeBytes() const
{
    // When set, the hook replaces the disk query.
    if (hooks_.freeBytes)
        return hooks_.freeBytes();
    struct statvfs fs;
    // A failed query reports 0 free bytes, so every disk check that follows refuses.
    if (::statvfs(options_.packageFolder.c_str(), &fs) != 0)
        return 0;
    // f_bavail times f_frsize is the space an unprivileged process may still use.
    return static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize;
}

std::string TransferServerService::overQuota(const Client& client, const std::string& user, const std::string& name,
                                             std::uint64_t size)
{
    std::uint64_t count = 0, bytes = 0;
    store_.packageUsage(user, count, bytes);
    // Other announced files of this client count as packages already. The file under check is left
    // out, so announcing it again does not count it twice.
    for (const auto& a : client.announced) {
        if (a.first == name)
            continue;
        ++count;
        bytes += a.second;
    }
    // Every file still arriving, from any client, is promised its announced
    // size on the disk (what it has written so far is counted twice: on the
    // safe side).
    std::uint64_t promised = 0;
    for (const auto& c : clients_)
        for (const auto& a : c.second.announced)
            if (&c.second != &client || a.first != name)
                promised += a.second;
    const std::uint64_t free = freeBytes();
    // The +1 counts the new package. With a limit of 10, 9 stored and 1 announced give 11 > 10,
    // which is refused.
    if (count + 1 > options_.maxPackagesPerUser)
        return "the account has " + std::to_string(count) + " packages stored or arriving (at most " +
               std::to_string(options_.maxPackagesPerUser) + ")";
    if (bytes + size > options_.maxPackageBytesPerUser)
        return "the account's packages would pass " + megabytes(options_.maxPackageBytesPerUser);
    // The subtractions are ordered so the unsigned values never wrap. For example, 100 MB free
    // with 120 MB promised fails the first test before any subtraction.
    if (free < promised || free - promised < size || free - promised - size < options_.minFreeBytes)
        return "the disk would keep less than " + megabytes(options_.minFreeBytes) + " free (" +
               megabytes(promised) + " promised to files still arriving)";
    return std::string();
}

std::string TransferServerService::overRecordQuota(const std::string& user, const std::string& name,
                                                   std::uint64_t size)
{
    std::uint64_t count = 0, bytes = 0;
    store_.recordUsage(user, name, count, bytes);
    if (count + 1 > options_.maxRecordsPerUser)
        return "the account has " + std::to_string(count) + " records (at most " +
               std::to_string(options_.maxRecordsPerUser) + ")";
    if (bytes + size > options_.maxRecordBytesPerUser)
        return "the account's records would pass " + megabytes(options_.maxRecordBytesPerUser);
    // Unlike overQuota, only the free-space floor is checked here, not the record's size or other
    // promises.
    if (freeBytes() < options_.minFreeBytes)
        return "the disk has less than " + megabytes(options_.minFreeBytes) + " free";
    return std::string();
}

void TransferServerService::start(yake::net::IServiceHost& host)
{
    // The file hooks are set only when the host is a CollabServer with an event connection. The
    // event subscriptions below are made in every case.
    auto* server = dynamic_cast<CollabServer*>(&host);
    auto connection = server ? server->eventConnection() : nullptr;
    if (connection) {
        collab::registerTransferCatalogue(*connection);
        connection->setupFiles({{options_.packageFolderId, options_.packageFolder}}, nullptr,
                               [this](const yake::net::FileSRCallbackPara& p) { onReceived(p.peer, p.fileName, p.fraction); },
                               5);
        connection->setFileAcceptHook([this](std::uint32_t peer, const std::string& name, int folderId,
                                             std::uint64_t size) { return acceptFile(peer, name, folderId, size); });
        connection->setFileReceiveFolderHook(
            [this](std::uint32_t peer, int folderId) { return receiveFolder(peer, folderId); });
        connection->setFileDroppedHook([this](std::uint32_t peer, const std::string& name) { onFileDropped(peer, name); });
        connection->setFileIdleLimit(options_.fileIdleMs);
        connection->setFileMinProgress(options_.fileMinBytes, options_.fileIdleMs);
        connection->setFileLiveRate(options_.fileLiveBytesPerSecond, options_.fileRateWindowMs);
        // What a former run left half received.
        std::error_code ec;
        // Errors go into ec, so a missing staging folder is no failure.
        std::filesystem::remove_all(options_.stagingFolder, ec);
        group_ += server->connectPeerLeft([this](PeerId peer) { onPeerLeft(peer); });
    }
    // The unary + turns each enumerator into an int for the initializer list. All of these events
    // arrive on channel 3.
    for (int id : {+collab::kSendFileRequest, +collab::kSendFileCommand, +collab::kUploadFileRequest,
                    +collab::kUploadCommand, +collab::kDownloadResourceDesClient, +collab::kModelProperty,
                    +collab::kResourceExistQuery, +collab::kWallpaperProperty, +collab::kHouseProperty,
                    +collab::kSceneProperty, +collab::kPropertyQuery})
        group_ += host.subscribeToNetEvent(
            static_cast<yake::net::NetEvent::id_type>(id), 3,
            [this](const yake::net::IServiceHost::EventPtr& e, yake::net::ChannelId, PeerId peer) { onEvent(*e, peer); });
}

void TransferServerService::stop()
{
    group_.clear();
}

TransferServerService::Client& TransferServerService::clientOf(PeerId peer)
{
    auto it = clients_.find(peer);
    // A client entry is created on first use, sized by the offer limit.
    if (it == clients_.end())
        it = clients_.emplace(peer, Client(options_.maxOffersPerClient)).first;
    return it->second;
}

void TransferServerService::logDropped(PeerId peer, std::size_t dropped, const char* what) const
{
    // put returns how many old entries it evicted. Zero logs nothing.
    if (dropped > 0)
        collab::logInfo(kChannel, who(peer) + ": " + std::to_string(dropped) + " of the oldest " + what +
                                      " forgotten (at most " + std::to_string(options_.maxOffersPerClient) + ")");
}

void TransferServerService::onPeerLeft(PeerId peer)
{
    std::lock_guard<std::mutex> lock(mutex_);
    // Only a client with a record can have a staging folder (receiveFolder makes
    // it): a connection that never logged in costs no disk call on the network thread.
    if (clients_.erase(peer) == 0)
        return;
    std::error_code ec;
    std::filesystem::remove_all(stagingOf(peer), ec);
}

std::string TransferServerService::receiveFolder(PeerId peer, int folderId)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto c = clients_.find(peer);
    // An empty result gives no folder. That happens for another folder id, an unknown peer, or a
    // peer that is expecting nothing.
    if (folderId != options_.packageFolderId || c == clients_.end() || c->second.expected.empty())
        return std::string();
    const std::string folder = stagingOf(peer);
    std::error_code ec;
    // This runs for every accepted file. An existing folder is no error.
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        collab::logInfo(kChannel, "peer " + std::to_string(peer) + ": no staging folder: " + ec.message());
        return std::string();
    }
    return folder;
}

void TransferServerService::onEvent(const yake::net::NetEvent& e, PeerId peer)
{
    const std::string user = hooks_.userOf ? hooks_.userOf(peer) : std::string();
    // No user means no login, and every event type is dropped before its fields are read.
    if (user.empty()) {
        collab::logInfo(kChannel, "peer " + std::to_string(peer) + ": event " + std::to_string(e.id()) +
                                      " before login dropped");
        return;
    }
    switch (e.id()) {
    case collab::kSendFileRequest: {
        const auto& m = static_cast<const collab::c2sSendFileRequestMsg&>(e);
        if (m.names.size() > FieldBounds::kNamesPerRequest) {
            collab::logInfo(kChannel, who(peer) + ": 70 with more than " + std::to_string(FieldBounds::kNamesPerRequest) +
                                          " names dropped");
            return;
        }
        onSendRequest(peer, user, m.type, m.names, m.folderIds);
        return;
    }
    case collab::kSendFileCommand:
        // This message is always dropped.
        collab::logInfo(kChannel, "peer " + std::to_string(peer) + ": 72 dropped");
        return;
    case collab::kUploadFileRequest: {
        const std::string& name = static_cast<const collab::c2sUploadFileRequestMsg&>(e).text;
        if (name.size() > FieldBounds::kResourceName) {
            collab::logInfo(kChannel, who(peer) + ": 74 with a name of more than " +
                                          std::to_string(FieldBounds::kResourceName) + " bytes dropped");
            return;
        }
        onResourceWanted(peer, name);
        return;
    }
    case collab::kUploadCommand: {
        const auto& m = static_cast<const collab::c2sUploadCommanMsg&>(e);
        if (m.wanted.size() > FieldBounds::kNamesPerRequest) {
            collab::logInfo(kChannel, who(peer) + ": 76 with more than " + std::to_string(FieldBounds::kNamesPerRequest) +
                                          " names dropped");
            return;
        }
        onUploadCommand(peer, m.kind, m.wanted);
        return;
    }
    case collab::kDownloadResourceDesClient:
        onDescriptionRequest(peer, static_cast<const collab::c2sDownloadResourceDes&>(e).step);
        return;
    case collab::kResourceExistQuery:
    case collab::kPropertyQuery: {
        // Both answer with the name: an oversized one is not echoed.
        const std::string& name = static_cast<const collab::NameMsg&>(e).name;
        if (name.size() > FieldBounds::kResourceName) {
            collab::logInfo(kChannel, who(peer) + ": " + std::to_string(e.id()) + " with a name of more than " +
                                          std::to_string(FieldBounds::kResourceName) + " bytes dropped");
        } else if (e.id() == collab::kPropertyQuery) {
            onPropertyQuery(peer, user, name);
        } else {
            // The answer is 1 only for a stored package. A record alone counts as absent.
            hooks_.send(peer, collab::s2cResourceExistMsg(name, packageStored(name) ? 1 : 0));
        }
        return;
    }
    default:
        break;
    }
    const int kind = kindOfMessage(e.id());
    // Here only property records remain. Any other id is ignored without a log.
    if (kind == 0)
        return;
    const std::string over = FieldBounds::oversizedRecord(e);
    if (!over.empty()) {
        collab::logInfo(kChannel, who(peer) + " (" + user + "): record refused: its " + over + " is too long");
        return;
    }
    std::string name, caption;
    recordNameAndCaption(e, name, caption);
    if (!plain(name)) {
        collab::logInfo(kChannel, "peer " + std::to_string(peer) + ": record of a name that is no plain file name dropped");
        return;
    }
    const std::string fields = bytesOf(e);
    // The record's quota counts its packed size.
    const std::string quota = overRecordQuota(user, name, fields.size());
    if (!quota.empty()) {
        collab::logInfo(kChannel, who(peer) + " (" + user + "): record of '" + name + "' refused: " + quota);
        return;
    }
    // putRecord fails when another account owns a record of that name, and the stored record stays
    // as it was.
    if (!store_.putRecord(name, kind, user, fields))
        collab::logInfo(kChannel, "peer " + std::to_string(peer) + ": the record of '" + name +
                                      "' belongs to another account: not replaced");
}

bool TransferServerService::packageStored(const std::string& resource)
{
    ResourceStore::Package p;
    return store_.package(resource, p);
}

std::string TransferServerService::captionOf(const std::string& resource, int& kind)
{
    std::string owner, fields;
    // Without a record, the resource name serves as its caption.
    if (!store_.record(resource, kind, owner, fields))
        return resource;
    auto msg = recordMessage(kind);
    std::vector<std::uint8_t> bytes(fields.begin(), fields.end());
    yake::net::BitReader r(bytes);
    std::string name, caption;
    // A record that fails to unpack, or throws, leaves the caption empty, so the resource name is
    // used.
    try {
        if (msg && msg->unpack(r))
            recordNameAndCaption(*msg, name, caption);
    } catch (const std::exception&) {
    }
    return caption.empty() ? resource : caption;
}

void TransferServerService::onSendRequest(PeerId peer, const std::string& user, int type,
                                          const std::vector<std::string>& names, const std::vector<std::int32_t>& ids)
{
    // Mismatched lists get no reply at all.
    if (names.empty() || ids.size() != names.size())
        return;
    for (const auto& n : names)
        if (!plain(n)) {
            collab::logInfo(kChannel, "peer " + std::to_string(peer) + ": 70 with a name that is no plain file name");
            return;
        }
    collab::logInfo(kChannel, "peer " + std::to_string(peer) + " (" + user + ") offers '" + names[0] + "'");
    std::vector<std::string> wanted;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Client& client = clientOf(peer);
        for (std::size_t i = 0; i < names.size(); ++i) {
            // Only type 2 may want several names. For any other type the loop stops after the
            // first wanted one. With type 1 and names [a, b] where a is stored, b is still asked
            // for.
            if (type != 2 && !wanted.empty())
                break;
            const std::string package = collab::packageNameOf(names[i]);
            // A name is skipped when the store has it or its package file is already on disk.
            if (packageStored(names[i]) || std::ifstream(options_.packageFolder + package).good())
                continue;
            bool elsewhere = false; // another client sends it right now
            // A package that another client is sending now is not asked for twice.
            for (const auto& other : clients_)
                elsewhere = elsewhere || (other.first != peer && other.second.expected.contains(package));
            if (elsewhere)
                continue;
            Expected e;
            e.resource = names[i];
            std::string owner, fields;
            if (i == 0)
                e.kind = type;
            else
                store_.record(names[i], e.kind, owner, fields);
            // A type-2 package lists every later name as something it needs.
            if (i == 0 && type == 2)
                e.needs.assign(names.begin() + 1, names.end());
            const Client& self = client;
            // The callback tells put whether this client is receiving a name right now.
            logDropped(peer, client.expected.put(package, e, [&self](const std::string& n) {
                return self.receiving.count(n) != 0;
            }), "offered packages it did not send");
            wanted.push_back(names[i]);
        }
    }
    // A reply is always sent, with an empty wanted list when nothing is missing.
    collab::s2cSendFileResponseMsg reply;
    reply.requestName = names[0];
    reply.wanted = wanted;
    hooks_.send(peer, reply);
}

bool TransferServerService::acceptFile(PeerId peer, const std::string& name, int folderId, std::uint64_t size)
{
    const std::string user = hooks_.userOf ? hooks_.userOf(peer) : std::string();
    const std::string ip = hooks_.peerIp ? hooks_.peerIp(peer) : std::string();
    std::lock_guard<std::mutex> lock(mutex_);
    std::string why;
    auto c = clients_.find(peer);
    // The files this account and this address receive now (a client that
    // logged out keeps its files under the account it had).
    std::size_t ofUser = 0, ofAddress = 0;
    // Files being received count against this account and this address across every client, the
    // asking one included.
    for (const auto& other : clients_) {
        if (other.first == peer || other.second.receiving.empty())
            continue;
        if (!user.empty() && other.second.user == user)
            ofUser += other.second.receiving.size();
        if (!ip.empty() && other.second.ip == ip)
            ofAddress += other.second.receiving.size();
    }
    if (c != clients_.end()) {
        ofUser += c->second.receiving.size();
        ofAddress += c->second.receiving.size();
    }
    // A name already being received is not counted against the at-once limits again.
    const bool again = c != clients_.end() && c->second.receiving.count(name) != 0;
    // The checks run in order, and the first failing one is the reason logged.
    if (folderId != options_.packageFolderId)
        why = "another folder";
    else if (c == clients_.end() || !c->second.expected.contains(name))
        why = "not expected from this client";
    else if (size > options_.maxPackageBytes)
        why = "larger than " + std::to_string(options_.maxPackageBytes) + " bytes";
    else if (ofUser >= options_.maxFilesAtOnce && !again)
        why = "too many files at once";
    else if (ofAddress >= options_.maxFilesPerAddress && !again)
        why = "too many files at once from " + ip;
    else if (std::ifstream(options_.packageFolder + name).good())
        why = "already stored";
    else
        why = overQuota(c->second, user, name, size);
    if (!why.empty()) {
        collab::logInfo(kChannel, who(peer) + ": file '" + name + "' refused: " + why);
        return false;
    }
    c->second.receiving.insert(name);
    c->second.announced[name] = size;
    // User and address are stored with the file, so it keeps counting under them even after a
    // logout.
    c->second.user = user;
    c->second.ip = ip;
    return true;
}

void TransferServerService::onReceived(PeerId peer, const std::string& name, float fraction)
{
    // Progress reports are ignored. Only completion matters here.
    if (fraction < 1.0f)
        return;
    Expected e;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto c = clients_.find(peer);
        if (c == clients_.end() || !c->second.expected.contains(name))
            return;
        // Expected is copied out before the entries are erased and the lock is released.
        e = *c->second.expected.find(name);
        c->second.expected.erase(name);
        c->second.receiving.erase(name);
        c->second.announced.erase(name);
    }
    const std::string path = stagingOf(peer) + name;
    std::vector<PackageIndex::Entry> index;
    bool ok = readResourcePackageIndex(path, index);
    bool hasGroup = false;
    for (const auto& entry : index)
        hasGroup = hasGroup || (entry.file.isMarker() && entry.file.name == e.resource);
    if (!ok || !hasGroup) {
        collab::logInfo(kChannel, "peer " + std::to_string(peer) + ": package '" + name + "' failed its check (" +
                                      (ok ? "no group of '" + e.resource + "'" : lastPackageError()) + "): deleted");
        std::remove(path.c_str());
        return;
    }
    // Into the store only when no package of that name is there: a link fails
    // on an existing name, so a stored package is never replaced.
    const std::string stored = options_.packageFolder + name;
    // errno is saved at once, before std::remove can change it.
    const bool moved = ::link(path.c_str(), stored.c_str()) == 0;
    const int error = errno;
    // The staging copy goes in every case. After a link the stored name keeps the data.
    std::remove(path.c_str());
    if (!moved) {
        collab::logInfo(kChannel, "peer " + std::to_string(peer) + ": package '" + name + "' not stored: " +
                                      (error == EEXIST ? std::string("already stored") : std::strerror(error)));
        return;
    }
    int kind = e.kind;
    ResourceStore::Package p{e.resource, kind, captionOf(e.resource, kind), e.needs};
    if (p.kind == 0)
        p.kind = e.kind;
    std::error_code sizeError;
    // A size that cannot be read is recorded as 0.
    const auto bytes = std::filesystem::file_size(stored, sizeError);
    store_.addPackage(p, hooks_.userOf ? hooks_.userOf(peer) : std::string(), sizeError ? 0 : bytes);
    collab::logInfo(kChannel, "peer " + std::to_string(peer) + ": stored '" + name + "'");
}

void TransferServerService::onFileDropped(PeerId peer, const std::string& name)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto c = clients_.find(peer);
    // Only a file this client was receiving clears its entries.
    if (c == clients_.end() || !c->second.receiving.erase(name))
        return;
    c->second.expected.erase(name);
    c->second.announced.erase(name); // no longer counts against the quota
    collab::logInfo(kChannel, "peer " + std::to_string(peer) + ": file '" + name + "' did not arrive");
}

void TransferServerService::onResourceWanted(PeerId peer, const std::string& name)
{
    collab::s2cUploadFileResourceMsg offer;
    // An offer is always sent. A name that is not plain, or not stored, gets kind 0 and no names.
    offer.kind = 0;
    offer.requestName = name;
    offer.displayText = name;
    ResourceStore::Package p;
    if (plain(name) && store_.package(name, p)) {
        offer.displayText = p.caption.empty() ? name : p.caption;
        std::lock_guard<std::mutex> lock(mutex_);
        Client& client = clientOf(peer);
        // A type-2 package is offered by its package name, any other by the resource name.
        offer.names.push_back(p.kind == 2 ? collab::packageNameOf(name) : name);
        offer.folderIds.push_back(options_.packageFolderId);
        // Remembered here, so a later upload command for it is honoured.
        logDropped(peer, client.offeredPackages.put(collab::packageNameOf(name), true), "packages offered to it");
        if (p.kind == 2) {
            offer.kind = 1;
            for (const auto& need : p.needs) {
                offer.names.push_back(need);
                // A needed resource carries folder -1 and travels later as its own offer.
                offer.folderIds.push_back(-1);
                logDropped(peer, client.offeredNeeds.put(need, true), "resources offered to it");
            }
        }
    }
    hooks_.send(peer, offer);
}

void TransferServerService::onUploadCommand(PeerId peer, int kind, const std::vector<std::string>& wanted)
{
    for (const auto& name : wanted) {
        bool need = false, package = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            Client& client = clientOf(peer);
            // Each offered name is used once, since erase both checks and removes it. Needs are
            // matched only when kind is 1.
            need = kind == 1 && client.offeredNeeds.erase(name);
            package = !need && client.offeredPackages.erase(name);
        }
        if (need) {
            // A needed resource travels as its own hidden offer.
            collab::s2cUploadFileResourceMsg offer;
            offer.kind = 0;
            offer.requestName = name;
            offer.displayText = collab::IFileTransferService::kHidden;
            ResourceStore::Package p;
            // If the need is not stored, the hidden offer goes out with no names.
            if (store_.package(name, p)) {
                offer.names.push_back(name);
                offer.folderIds.push_back(options_.packageFolderId);
                std::lock_guard<std::mutex> lock(mutex_);
                logDropped(peer, clientOf(peer).offeredPackages.put(collab::packageNameOf(name), true),
                           "packages offered to it");
            }
            hooks_.send(peer, offer);
        } else if (package) {
            if (!hooks_.sendFile(peer, name, options_.packageFolderId))
                collab::logInfo(kChannel, "peer " + std::to_string(peer) + ": '" + name + "' could not be sent");
        } else {
            // A name that was never offered, or was already used, is only logged.
            collab::logInfo(kChannel, "peer " + std::to_string(peer) + ": 76 names '" + name + "', never offered to it");
        }
    }
}

bool TransferServerService::writeList(int& count)
{
    std::string text;
    count = 0;
    for (const auto& p : store_.packages()) {
        int kind = p.kind;
        std::string caption = captionOf(p.name, kind);
        // Each row is name, kind and caption split by tabs, such as "chair\t3\tRed chair\n".
        text += p.name + "\t" + std::to_string(kind) + "\t" + listField(caption) + "\n";
        ++count;
    }
    std::string error;
    // The error text is discarded. Only success counts.
    return win::writeFileAtomically(options_.packageFolder + kListFile, text, error);
}

void TransferServerService::onDescriptionRequest(PeerId peer, int step)
{
    // Step 0 writes the list and answers with its row count and file name. Any other step sends
    // the file, but only once per offer.
    if (step == 0) {
        int count = 0;
        collab::s2cDownloadResourceDes reply;
        // When the list cannot be written, the reply still goes out without count or names.
        if (writeList(count)) {
            reply.count = count;
            reply.names.push_back(kListFile);
            std::lock_guard<std::mutex> lock(mutex_);
            clientOf(peer).listOffered = true;
        }
        hooks_.send(peer, reply);
        return;
    }
    bool offered;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        Client& client = clientOf(peer);
        offered = client.listOffered;
        // The flag is reset, so one offer sends the file at most once.
        client.listOffered = false;
    }
    if (offered)
        hooks_.sendFile(peer, kListFile, options_.packageFolderId);
}

void TransferServerService::onPropertyQuery(PeerId peer, const std::string& user, const std::string& name)
{
    int kind = 0;
    std::string owner, fields;
    if (store_.record(name, kind, owner, fields)) {
        auto msg = recordMessage(kind);
        std::vector<std::uint8_t> bytes(fields.begin(), fields.end());
        yake::net::BitReader r(bytes);
        bool ok = false;
        try {
            ok = msg && msg->unpack(r);
        } catch (const std::exception&) {
        }
        if (ok) {
            // Code 1 tells the asker that it owns the record, 0 that it does not.
            setCode(*msg, owner == user ? 1 : 0);
            hooks_.send(peer, *msg);
            return;
        }
    }
    collab::ModelProperty unknown;
    unknown.resourceName = name;
    // An unknown or unreadable record is answered as a model property with code -1, whatever its
    // kind.
    hooks_.send(peer, collab::c2sEvtModelPropertyMsg(unknown, -1));
}

} // namespace collab_server
