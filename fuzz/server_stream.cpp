// The collaboration server's handling of one client's bytes: the input is a
// series of packets, each sent to the event or the file port of a server
// whose transport is in memory. A client joins both ports, sends them, and
// leaves; nothing it sends may crash the server.
#include "collab/IEncryptLinearity.h"
#include "collab/LogInMessages.h"
#include "fuzz/FuzzSupport.h"
#include "fuzz/MemoryServer.h"
#include "platform/corelane/net/NetEventConnection.h"
#include "tools/collab_server/AccountStore.h"
#include "tools/collab_server/CollabServer.h"
#include "tools/collab_server/LogInServerService.h"

#include <algorithm>
#include <memory>
#include <vector>

using yake::net::ChannelId;
using yake::net::PeerId;

namespace {

using fuzz::MemoryConnection;

struct Server {
    collab_server::AccountStore accounts;
    std::shared_ptr<MemoryConnection> events = std::make_shared<MemoryConnection>();
    std::shared_ptr<MemoryConnection> files = std::make_shared<MemoryConnection>();
    std::unique_ptr<collab_server::CollabServer> server;
    PeerId next = 1;

    Server()
    {
        if (!accounts.open("accounts.sqlite"))
            std::abort();
        server = fuzz::memoryServer(events, files);
        server->addService(std::make_shared<collab_server::LogInServerService>(*server, accounts), "");
        if (!server->start())
            std::abort();
    }
};

Server* server = nullptr;

void append(std::string& stream, std::uint8_t head, const yake::net::NetEvent& e)
{
    yake::net::IPacketConnection::Bytes bytes;
    if (!yake::net::NetEventConnection::encode(e, bytes))
        std::abort();
    stream += static_cast<char>(head);
    stream += static_cast<char>(bytes.size() & 0xff);
    stream += static_cast<char>((bytes.size() >> 8) & 0xff);
    stream.append(bytes.begin(), bytes.end());
}

// A registration, a login, a logout and a file packet, as seeds.
void writeSeeds(const std::string& folder)
{
    collab::UserRegInfo info;
    info.userName = "wang";
    info.email = "wang@example.org";
    std::string scrambled;
    Encrypt::IEncryptLinearity liner;
    liner.encrypt("wang", "pw", scrambled);
    info.password = scrambled;
    const std::uint8_t events = 3 << 1; // event port, channel 3
    std::string stream;
    append(stream, events, collab::c2sEvtUserRegMsg(info));
    append(stream, events, collab::c2sEvtLogInMsg("wang", scrambled, 1, 1));
    append(stream, events, collab::c2sEvtLogInMsg("wang", "", 0, 0));
    const char begin[] = {1, 1, 0, 0, 0, 6, 0, 0, 0, 3, 0, 0, 0, 'a', '.', 'x', 4, 0, 0, 0, 0, 0, 0, 0};
    stream += static_cast<char>(1);
    stream += static_cast<char>(sizeof begin);
    stream += static_cast<char>(0);
    stream.append(begin, sizeof begin);
    std::FILE* f = std::fopen((folder + "/session").c_str(), "wb");
    std::fwrite(stream.data(), 1, stream.size(), f);
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::enterTempFolder();
    if (const char* seeds = std::getenv("NESTIVA_FUZZ_WRITE_SEEDS"))
        writeSeeds(seeds);
    server = new Server();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const PeerId peer = server->next++;
    MemoryConnection& events = *server->events;
    MemoryConnection& files = *server->files;
    if (events.joined)
        events.joined(peer);
    if (files.joined)
        files.joined(peer);
    // Each packet: a byte whose low bit picks the port and whose next bits
    // the channel, two length bytes, then the bytes.
    std::size_t at = 0;
    while (at + 3 <= size) {
        const std::uint8_t head = data[at];
        const std::size_t length = std::min<std::size_t>(size - at - 3, data[at + 1] | (data[at + 2] << 8));
        yake::net::IPacketConnection::Bytes bytes(data + at + 3, data + at + 3 + length);
        at += 3 + length;
        MemoryConnection& port = (head & 1) ? files : events;
        if (port.packet)
            port.packet(peer, static_cast<ChannelId>((head >> 1) & 3), bytes);
    }
    if (files.left)
        files.left(peer);
    if (events.left)
        events.left(peer);
    return 0;
}
