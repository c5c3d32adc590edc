/*
 * Test doubles for the file-transfer service and queue tests. RecordingConnection encodes each
 * sent event, decodes it again through its own NetEventConnection, and keeps the id, bytes,
 * channel and decoded copy for the test to inspect. DirectHost pushes an event through the same
 * encode and decode, then dispatches it, using the RecordingConnection set in its decoder field,
 * which must be set first. FakeLibrary answers resource questions from a public map and records
 * every package written or read. The catalogue must be registered on the recording connection
 * before sends or deliveries can decode.
 */
#pragma once
// A recording event connection, a host that delivers events directly and a
// library of a few resources, for the file-transfer service and queue tests.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "collab/ITransferLibrary.h"
#include "collab/TransferMessages.h"
#include "platform/corelane/net/INetEventConnection.h"
#include "platform/corelane/net/IServiceHost.h"
#include "platform/corelane/net/NetEventConnection.h"

namespace transfertest {

using UploadCommand = collab::c2sUploadCommanMsg;

// The handler, peer, start and stop methods do nothing. The connection only records what is sent.
class RecordingConnection : public yake::net::INetEventConnection {
public:
    struct Sent {
        int id;
        std::vector<std::uint8_t> bytes;
        std::shared_ptr<yake::net::NetEvent> event; // decoded again through the catalogue
    };
    // Forwarding to the internal decoder lets a catalogue registered on this connection also
    // decode its recorded sends.
    void registerEventFactory(yake::net::NetEvent::id_type id, Creator c, Destroyer d) override
    {
        decoder.registerEventFactory(id, std::move(c), std::move(d));
    }
    void setEventHandler(EventHandler) override {}
    void setPeerHandlers(yake::net::IPacketConnection::PeerHandler, yake::net::IPacketConnection::PeerHandler) override {}
    void addConnection(std::shared_ptr<yake::net::IPacketConnection>) override {}
    void start() override {}
    void stop() override {}
    // If encoding fails, the send returns false and nothing is recorded. Otherwise channels and
    // sent grow together, so their indexes line up.
    bool sendEvent(const yake::net::NetEvent& e, const yake::net::SendOptions& o) override
    {
        yake::net::IPacketConnection::Bytes packet;
        if (!yake::net::NetEventConnection::encode(e, packet))
            return false;
        channels.push_back(o.channel);
        // decode gives an empty pointer for an id with no factory, and the check below then skips
        // the accept calls.
        sent.push_back({e.id(), packet, decoder.decode(packet)});
        // The server may answer a 76 at once: its names must be accepted by then.
        if (e.id() == 76 && accept && sent.back().event)
            for (const auto& n : static_cast<const UploadCommand&>(*sent.back().event).wanted)
                acceptedWhenAsked.push_back(accept(0, n, 14, 1));
        // For a 76, each wanted name is passed to the accept hook with folder 14, which matches
        // FakeLibrary's packageFolderId. The answers are kept in acceptedWhenAsked in order.
        return true;
    }
    bool waitUntilSent(int) override { return true; }
    // Stores the folder map, both progress callbacks and the window, only so tests can inspect
    // them.
    void setupFiles(std::map<int, std::string> f, yake::net::FileProgressCallback s,
                    yake::net::FileProgressCallback r, int w) override
    {
        folders = std::move(f);
        sentCb = std::move(s);
        receivedCb = std::move(r);
        window = w;
    }
    // Records the file name and folder id, drops the peer, and always reports success.
    bool sendFile(const std::string& name, int folderId, yake::net::PeerId) override
    {
        files.push_back({name, folderId});
        return true;
    }
    void setFileAcceptHook(yake::net::FileAcceptHook hook) override { accept = std::move(hook); }
    void setFileDroppedHook(yake::net::FileDroppedHook hook) override { dropped = std::move(hook); }

    // Searches from the newest send. The result is cast to T without any check, and is null when
    // no send has the id or its decode failed.
    template <class T>
    const T* last(int id) const
    {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->id == id)
                return static_cast<const T*>(it->event.get());
        return nullptr;
    }
    std::vector<int> ids() const
    {
        std::vector<int> out;
        for (const auto& s : sent)
            out.push_back(s.id);
        return out;
    }

    yake::net::NetEventConnection decoder;
    std::vector<Sent> sent;
    std::vector<int> channels;
    std::vector<std::pair<std::string, int>> files;
    std::map<int, std::string> folders;
    yake::net::FileProgressCallback sentCb, receivedCb;
    yake::net::FileAcceptHook accept;
    yake::net::FileDroppedHook dropped;
    std::vector<bool> acceptedWhenAsked;
    int window = 0;
};

class DirectHost : public yake::net::IServiceHost {
public:
    // ASSERT_TRUE returns from deliver early on failure, so nothing is dispatched for an event
    // that cannot encode or decode.
    void deliver(const yake::net::NetEvent& e)
    {
        // Through bytes, as the network would.
        yake::net::IPacketConnection::Bytes packet;
        ASSERT_TRUE(yake::net::NetEventConnection::encode(e, packet));
        auto decoded = decoder->decoder.decode(packet);
        ASSERT_TRUE(decoded);
        dispatchNetEvent(decoded, 3, 0);
    }
    RecordingConnection* decoder = nullptr;

protected:
    bool onStart() override { return true; }
    void onStop() override {}
};

/// Resources by name: kind, caption, file list, whether held, tree folder.
class FakeLibrary : public collab::ITransferLibrary {
public:
    // By default a resource is held and filed, with category 0 and sub-folder -1.
    struct Resource {
        int kind = 0;
        std::string caption;
        FileList files;
        bool held = true;
        int category = 0, sub = -1;
        bool filed = true;
    };
    explicit FakeLibrary(std::string folder) : folder_(std::move(folder)) {}

    // Each lookup checks count before using operator[], so asking about an unknown name never adds
    // it to the map.
    bool hasResource(const std::string& n) override { return res.count(n) && res[n].held; }
    int kindOf(const std::string& n) override { return res.count(n) ? res[n].kind : 0; }
    std::string caption(const std::string& n) override { return res.count(n) ? res[n].caption : std::string(); }
    // An unknown name yields a one-entry list holding the name itself with 0.
    FileList fileList(const std::string& n) override { return res.count(n) ? res[n].files : FileList{{n, 0}}; }
    // Fails unless the resource is present, held and filed, and only then fills the category and
    // sub-folder.
    bool findResourceFolder(const std::string& n, int& c, int& s) override
    {
        if (!res.count(n) || !res[n].held || !res[n].filed)
            return false;
        c = res[n].category;
        s = res[n].sub;
        return true;
    }
    void refile(const std::string& n) override { refiled.push_back(n); }
    int packageFolderId() override { return 14; }
    std::string packageFolder() override { return folder_; }
    // Every call is recorded, failing ones included, before any failure is returned. A successful
    // call writes a small text file at the given path.
    bool writePackage(const std::string& n, const std::string& path, bool sceneEntries) override
    {
        written.push_back(n);
        if (sceneEntries)
            sceneWritten.push_back(n);
        if (failWrite.count(n))
            return false;
        std::ofstream(path, std::ios::binary) << "package of " << n;
        return true;
    }
    // The first folder_.size() characters are dropped, so paths are expected to start with the
    // package folder. std::string::substr throws out_of_range if the path is shorter than the
    // folder.
    bool readPackage(const std::string& path) override
    {
        read.push_back(path.substr(folder_.size()));
        return !failRead.count(path.substr(folder_.size()));
    }

    // The tests fill res and the failure sets directly. The vectors record calls in order.
    std::map<std::string, Resource> res;
    std::vector<std::string> refiled, written, sceneWritten, read;
    std::set<std::string> failWrite, failRead;

private:
    std::string folder_;
};

} // namespace transfertest
