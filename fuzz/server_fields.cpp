// The collaboration server's message handlers (login, registration, property
// records, file requests) with fields of any size, up to the 16 MiB of a
// packet, from small inputs: a field is either literal bytes or a length and
// a fill byte. Each message is encoded as the client would send it and goes
// through the server's decoding and dispatch (the transport is in memory,
// slow work runs at once). Handling that spends seconds on one message shows
// up as a time-out of the run (scripts/fuzz sets one per input).
#include "collab/IEncryptLinearity.h"
#include "collab/LogInMessages.h"
#include "collab/PropertyMessages.h"
#include "collab/TransferMessages.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/MemoryServer.h"
#include "platform/corelane/net/NetEventConnection.h"
#include "tools/collab_server/AccountStore.h"
#include "tools/collab_server/CollabServer.h"
#include "tools/collab_server/LogInServerService.h"
#include "tools/collab_server/ResourceStore.h"
#include "tools/collab_server/TransferServerService.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using yake::net::ChannelId;
using yake::net::PeerId;

namespace {

using fuzz::MemoryConnection;

// One server for the whole run: the transfer service asks the login service which user a peer is,
// so record and file handlers see the login state that earlier messages of the same input set up.
struct Server {
    collab_server::AccountStore accounts;
    collab_server::ResourceStore resources;
    std::shared_ptr<MemoryConnection> events = std::make_shared<MemoryConnection>();
    std::shared_ptr<MemoryConnection> files = std::make_shared<MemoryConnection>();
    std::unique_ptr<collab_server::CollabServer> server;
    PeerId next = 1;

    Server()
    {
        std::filesystem::create_directories("packages");
        accounts.setHashCost({1, 8 << 10});
        // Both stores open the same file; if either fails, the run stops, because no input could
        // then reach the handlers.
        if (!accounts.open("accounts.sqlite") || !resources.open("accounts.sqlite"))
            std::abort();
        // LLVMFuzzerTestOneInput calls the joined, packet and left callbacks of the event
        // connection directly.
        server = fuzz::memoryServer(events, files);
        auto logins = std::make_shared<collab_server::LogInServerService>(*server, accounts);
        server->addService(logins, "");
        collab_server::TransferServerService::Options options;
        options.packageFolder = "packages/";
        options.minFreeBytes = 0;
        collab_server::TransferServerService::Hooks hooks;
        // The hook captures the shared pointer by value, so the login service lives as long as the
        // hook does.
        hooks.userOf = [logins](PeerId peer) { return logins->userOf(peer); };
        // Replies are dropped, and sendFile reports failure for every file.
        hooks.send = [](PeerId, const yake::net::NetEvent&) {};
        hooks.sendFile = [](PeerId, const std::string&, int) { return false; };
        server->addService(std::make_shared<collab_server::TransferServerService>(resources, options, hooks), "");
        if (!server->start())
            std::abort();
        // A known account for the optional login in LLVMFuzzerTestOneInput, which signs in as
        // "fuzz" with "pw" scrambled.
        collab::UserRegInfo info;
        info.userName = "fuzz";
        info.password = "pw";
        accounts.registerAccount(info, "pw");
    }
};

// Created once in LLVMFuzzerInitialize and never deleted, so accounts and records stored by one
// input can still be there for the next.
Server* server = nullptr;

/// Reads the input: bytes, numbers and fields.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    // Read position; it only grows, and every read stops at size.
    std::size_t at = 0;

    bool more() const { return at < size; }
    // Past the end this yields 0, so a short input reads as zeros and never overruns; a field that
    // starts past the end has length byte 0 and is empty.
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    // Below 0xF0: that many literal bytes; from 0xF0: 2^(9 + k - 0xF0) bytes
    // (512 B to 16 MiB) of the next byte.
    std::string field()
    {
        // Example: k = 0xF3 gives 1 << 12 = 4096 copies of the next byte; k = 0xFF gives 1 << 24,
        // the 16 MiB top; a fill byte past the end is NUL.
        const std::uint8_t k = byte();
        if (k >= 0xF0)
            return std::string(std::size_t(1) << (9 + k - 0xF0), static_cast<char>(byte()));
        std::string s;
        // A literal field stops at the end of the input, so k = 10 with 4 bytes left gives a
        // 4-byte string.
        for (std::size_t i = 0; i < k && at < size; ++i)
            s.push_back(static_cast<char>(data[at++]));
        return s;
    }
    std::vector<std::string> names()
    {
        // A count byte taken modulo 9 gives 0 to 8 names, each read as one field.
        std::vector<std::string> out(byte() % 9);
        for (auto& n : out)
            n = field();
        return out;
    }
};

// Reads one field into each listed member in list order, so the layout of the input follows the
// order of the list, not the order the record declares.
template <class R>
void fill(Input& in, R& record, std::initializer_list<std::string R::*> fields)
{
    for (auto f : fields)
        record.*f = in.field();
}

// A byte modulo 12 picks the message kind, e.g. 26 gives 2, a model property, and 11 or 23 fall to
// the default; the message's own fields then come from the bytes that follow.
std::unique_ptr<yake::net::NetEvent> message(Input& in)
{
    switch (in.byte() % 12) {
    case 0: {
        auto m = std::make_unique<collab::c2sEvtLogInMsg>();
        m->userName = in.field();
        m->password = in.field();
        m->action = in.byte() % 3;
        m->parameter = in.byte() % 3;
        return m;
    }
    case 1: {
        using R = collab::UserRegInfo;
        auto m = std::make_unique<collab::c2sEvtUserRegMsg>();
        fill<R>(in, m->info,
                {&R::userName, &R::password, &R::hintQuestion, &R::hintAnswer, &R::fullName, &R::reserved1,
                 &R::position, &R::email, &R::fixedPhone, &R::mobilePhone, &R::location1, &R::location2, &R::location3,
                 &R::streetAddress, &R::postCode, &R::companyName, &R::industry, &R::reserved2, &R::companyProfile});
        return m;
    }
    case 2: {
        using R = collab::ModelProperty;
        auto m = std::make_unique<collab::c2sEvtModelPropertyMsg>();
        fill<R>(in, m->record,
                {&R::resourceName, &R::caption, &R::launchDate, &R::location1, &R::location2, &R::location3,
                 &R::locationDetail, &R::modelNumber, &R::packing, &R::brand, &R::priceUnit, &R::details,
                 &R::reservedText});
        return m;
    }
    case 3: {
        using R = collab::WallPaperProperty;
        auto m = std::make_unique<collab::c2sEvtWallpaperPropertyMsg>();
        fill<R>(in, m->record,
                {&R::resourceName, &R::caption, &R::launchDate, &R::location1, &R::location2, &R::location3,
                 &R::locationDetail, &R::modelNumber, &R::packing, &R::brand, &R::priceUnit, &R::details});
        return m;
    }
    case 4: {
        using R = collab::HouseProperty;
        auto m = std::make_unique<collab::c2sEvtHousePropertyMsg>();
        fill<R>(in, m->record,
                {&R::resourceName, &R::caption, &R::houseType, &R::location1, &R::location2, &R::location3,
                 &R::locationDetail, &R::estateName, &R::orientation, &R::details, &R::typeTag});
        return m;
    }
    case 5: {
        using R = collab::SceneProperty;
        auto m = std::make_unique<collab::c2sEvtScenePropertyMsg>();
        fill<R>(in, m->record,
                {&R::resourceName, &R::caption, &R::roomType, &R::designStyle, &R::caseType, &R::roomNature,
                 &R::location1, &R::location2, &R::location3, &R::locationDetail, &R::estateName, &R::designer,
                 &R::details});
        return m;
    }
    case 6: {
        auto m = std::make_unique<collab::c2sSendFileRequestMsg>();
        m->type = in.byte() % 5;
        m->names = in.names();
        // One folder id per name, all 14, so the two lists always have the same length.
        m->folderIds.assign(m->names.size(), 14);
        return m;
    }
    case 7:
        return std::make_unique<collab::c2sUploadFileRequestMsg>(in.field());
    case 8: {
        auto m = std::make_unique<collab::c2sUploadCommanMsg>();
        m->kind = in.byte() % 2;
        m->requestName = in.field();
        m->wanted = in.names();
        return m;
    }
    case 9:
        return std::make_unique<collab::c2sResourceExistMsg>(in.field());
    case 10:
        return std::make_unique<collab::c2sEvtPropertyQueryMsg>(in.field());
    default:
        return std::make_unique<collab::c2sDownloadResourceDes>(in.byte() % 2);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::enterTempFolder();
    server = new Server();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Each input gets a fresh peer id, so no input continues the connection of another; the peer
    // is told to leave at the end.
    const PeerId peer = server->next++;
    MemoryConnection& events = *server->events;
    if (events.joined)
        events.joined(peer);
    // Encodes a message as the client would and passes it to the event connection on channel 3; a
    // message that fails to encode, or a connection with no packet handler, is skipped.
    auto deliver = [&](const yake::net::NetEvent& e) {
        yake::net::IPacketConnection::Bytes bytes;
        if (events.packet && yake::net::NetEventConnection::encode(e, bytes))
            events.packet(peer, 3, bytes);
    };
    // The first byte's low bit: log in first (the record handlers want a login).
    Input in{data, size};
    // The first byte is consumed either way, so the kind of the first message comes from the
    // second byte.
    if (in.byte() & 1) {
        std::string scrambled;
        // The password is scrambled with the user name before it is sent; the account was
        // registered with "pw" in the Server constructor.
        Encrypt::IEncryptLinearity().encrypt("fuzz", "pw", scrambled);
        deliver(collab::c2sEvtLogInMsg("fuzz", scrambled, 1, 1));
    }
    // At most 16 messages per input, and only while bytes remain; a 16 MiB field still costs just
    // two input bytes.
    for (int n = 0; n < 16 && in.more(); ++n)
        deliver(*message(in));
    // The peer leaves after its last message, as a disconnecting client would.
    if (events.left)
        events.left(peer);
    return 0;
}
