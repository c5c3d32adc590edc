// A client and a server connection on loopback (events over ENet, files over
// TCP): events sent from several threads all arrive in order per thread; files
// arrive whole under their own name, only into known folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

#include "platform/corelane/logger.h"
#include "platform/corelane/net/FileService.h"
#include "platform/corelane/net/Net.h"
#include "platform/corelane/net/NetEventConnection.h"
#include "platform/corelane/net/NetThread.h"
#include "tests/support/TestServerAddress.h"
#include "tests/support/TempFolder.h"

using namespace yake::net;

namespace {

// An event of id 10 carrying a sender and a sequence number, each written as 32 bits. unpack reads
// them in the same order that pack wrote them.
class CountEvent : public NetEvent {
public:
    CountEvent() : NetEvent(10) {}
    CountEvent(std::int32_t sender, std::int32_t seq) : NetEvent(10), sender(sender), seq(seq) {}
    bool pack(BitWriter& w) const override
    {
        w.writeBits(&sender, 32);
        w.writeBits(&seq, 32);
        return true;
    }
    bool unpack(BitReader& r) override
    {
        r.readBits(&sender, 32);
        r.readBits(&seq, 32);
        return true;
    }
    std::int32_t sender = 0, seq = 0;
};

// Both ends register a factory for id 10, so every received event of that id is a CountEvent. The
// handlers' static_cast relies on this; the deleter pairs delete with the factory's new.
void registerCount(INetEventConnection& c)
{
    c.registerEventFactory(
        10, [](NetEvent::id_type) { return new CountEvent(); }, [](NetEvent* e) { delete e; });
}

// Reads the whole file as raw bytes; a missing file gives an empty string.
std::string fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool exists(const std::string& path)
{
    // A file counts as existing if it can be opened for reading.
    return std::ifstream(path).good();
}

/// A server and a connected client, each with an event connection over an
/// event and a file packet connection.
class ConnectionLoopback : public ::testing::Test {
protected:
    // The server side comes up completely before the client starts: events listen on port 40000
    // and files on 40001 of the test address. The client's event connection is created only after
    // its event link reports it has started.
    void SetUp() override
    {
        ASSERT_TRUE(initialize());
        serverEvents = createServerPacketConnection();
        serverFiles = createStreamServerConnection(FileService::kMaxFilePacketBytes);
        ASSERT_TRUE(serverEvents->listen(Address(std::string(kTestServerIp) + ":40000"), 8));
        ASSERT_TRUE(serverFiles->listen(Address(std::string(kTestServerIp) + ":40001"), 8));
        server = createEventConnection();
        server->addConnection(serverEvents);
        server->addConnection(serverFiles);
        // paired is set only by the PairedLoopback constructor, which runs before SetUp, so the
        // flag chooses the pairing mode here.
        if (paired)
            server->setPairing(INetEventConnection::Pairing::Server);
        registerCount(*server);
        // Runs on the network thread. It copies the event and its peer and channel under the
        // shared mutex, then wakes waitFor so the test thread can check them.
        server->setEventHandler([this](const INetEventConnection::EventPtr& e, ChannelId channel, PeerId peer) {
            std::lock_guard<std::mutex> lock(mutex);
            received.push_back(static_cast<CountEvent&>(*e));
            lastPeer = peer;
            lastChannel = channel;
            changed.notify_all();
        });
        server->start();

        clientEvents = createClientPacketConnection();
        clientFiles = createStreamClientConnection(FileService::kMaxFilePacketBytes);
        clientEvents->subscribeToConnectionStarted([this] {
            std::lock_guard<std::mutex> lock(mutex);
            started = true;
            changed.notify_all();
        });
        // The file link connects first, but only the event link's start is waited for; the sleep
        // below gives the file link time to come up.
        clientFiles->connect(Address(std::string(kTestServerIp) + ":40001"), 0, 5000);
        clientEvents->connect(Address(std::string(kTestServerIp) + ":40000"), 0, 5000);
        ASSERT_TRUE(waitFor([this] { return started; }));
        client = createEventConnection();
        client->addConnection(clientEvents);
        client->addConnection(clientFiles);
        if (paired)
            client->setPairing(INetEventConnection::Pairing::Client);
        registerCount(*client);
        client->start();
        // Let the file connection come up too.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    // SetUp may have stopped half way (a port in use): stop what exists.
    void TearDown() override
    {
        // Each step is guarded because an ASSERT in SetUp returns early and leaves later members
        // null. Event connections stop before the packet connections under them.
        if (client)
            client->stop();
        if (server)
            server->stop();
        if (clientEvents)
            clientEvents->stop();
        if (clientFiles)
            clientFiles->stop();
        if (serverEvents)
            serverEvents->stop();
        if (serverFiles)
            serverFiles->stop();
    }

    // Waits on the shared condition until the predicate holds or ms milliseconds pass. It returns
    // false on timeout. The predicate runs with the mutex held, so it can read fields the handlers
    // change.
    template <class P>
    bool waitFor(P done, int ms = 5000)
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(ms), done);
    }

    std::shared_ptr<IServerPacketConnection> serverEvents, serverFiles;
    std::shared_ptr<IClientPacketConnection> clientEvents, clientFiles;
    std::shared_ptr<INetEventConnection> server, client;
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    std::vector<CountEvent> received;
    PeerId lastPeer = 0;
    ChannelId lastChannel = 0;
    // Progress fractions, in arrival order, keyed by "sent:" or "received:" followed by the file
    // name.
    std::map<std::string, std::vector<float>> progress;
    std::map<std::string, PeerId> progressPeer;
    bool paired = false;
};

/// Keeps the network layer's log lines.
class NetLines : public yake::logging::log_listener {
public:
    // Keeps only lines on the "net" channel; the lock makes it usable from any logging thread.
    void onLog(int, const std::string& channel, const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (channel == "net")
            lines_.push_back(text);
    }
    std::vector<std::string> lines()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

/// A bare file connection to the server that writes file packets by hand and
/// keeps the server's ABORTs (transfer id → reason byte).
class RawFilePeer {
public:
    // Shares the fixture's mutex and condition, so waitFor sees this peer's state. The handler
    // reads kind 5 as an abort: a 4-byte little-endian transfer id, then an optional reason byte,
    // recorded as 0 when absent. Kind 4 with at least an id counts as an ack.
    explicit RawFilePeer(std::mutex& mutex, std::condition_variable& changed) : mutex_(mutex), changed_(changed)
    {
        connection = createStreamClientConnection(FileService::kMaxFilePacketBytes);
        connection->subscribeToConnectionStarted([this] {
            std::lock_guard<std::mutex> lock(mutex_);
            up = true;
            changed_.notify_all();
        });
        connection->setPacketHandler([this](PeerId, ChannelId, IPacketConnection::Bytes& b) {
            std::lock_guard<std::mutex> lock(mutex_);
            if (b.size() >= 5 && b[0] == 5)
                aborts[b[1] | b[2] << 8 | b[3] << 16 | std::uint32_t(b[4]) << 24] = b.size() > 5 ? b[5] : 0;
            if (b.size() >= 5 && b[0] == 4)
                ++acks;
            changed_.notify_all();
        });
        connection->connect(Address(std::string(kTestServerIp) + ":40001"), 0, 5000);
    }
    ~RawFilePeer() { connection->stop(); }

    // Five bytes: the packet kind, then the transfer id lowest byte first.
    static IPacketConnection::Bytes header(std::uint8_t kind, std::uint32_t id)
    {
        IPacketConnection::Bytes b{kind};
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(id >> (8 * i)));
        return b;
    }
    // A kind 1 packet: header, folder as 4 bytes, name length as 4 bytes, the name, then the size
    // as 8 bytes, all lowest byte first. For "slow.bin" that is 5 + 4 + 4 + 8 + 8 = 29 bytes.
    void begin(std::uint32_t id, std::int32_t folder, const std::string& name, std::uint64_t size)
    {
        auto b = header(1, id);
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(std::uint32_t(folder) >> (8 * i)));
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(name.size() >> (8 * i)));
        b.insert(b.end(), name.begin(), name.end());
        for (int i = 0; i < 8; ++i)
            b.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
        connection->send(kAllPeers, 0, b, true);
    }
    // A kind 2 packet: the header followed directly by the raw data.
    void chunk(std::uint32_t id, const std::string& data)
    {
        auto b = header(2, id);
        b.insert(b.end(), data.begin(), data.end());
        connection->send(kAllPeers, 0, b, true);
    }
    // A kind 5 packet with only the header, so it carries no reason byte.
    void abort(std::uint32_t id) { connection->send(kAllPeers, 0, header(5, id), true); }

    std::shared_ptr<IClientPacketConnection> connection;
    bool up = false;
    std::map<std::uint32_t, int> aborts;
    int acks = 0;

private:
    std::mutex& mutex_;
    std::condition_variable& changed_;
};

/// The same with the two connections of each client paired by token.
class PairedLoopback : public ConnectionLoopback {
protected:
    // Sets the flag in the constructor so it is in place before the base SetUp reads it.
    PairedLoopback() { paired = true; }
};

} // namespace

TEST_F(ConnectionLoopback, EventsFromManyThreadsArriveInOrderPerThread)
{
    // 4 threads × 250 events = 1000 events on channel 3. The sequence check below tracks, for each
    // sender, the next number it expects.
    constexpr int kThreads = 4, kEach = 250;
    std::vector<std::thread> senders;
    for (int t = 0; t < kThreads; ++t)
        senders.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i)
                EXPECT_TRUE(client->sendEvent(CountEvent(t, i), SendOptions().setChannel(3)));
        });
    for (auto& s : senders)
        s.join();
    ASSERT_TRUE(waitFor([this] { return received.size() == kThreads * kEach; }));
    std::vector<int> next(kThreads, 0);
    for (const auto& e : received) {
        ASSERT_EQ(e.seq, next[e.sender]) << "sender " << e.sender;
        ++next[e.sender];
    }
    EXPECT_EQ(lastChannel, 3);
    // waitUntilSent reports whether the client's queue emptied within 1000 ms.
    EXPECT_TRUE(client->waitUntilSent(1000));

    // And back to the one client.
    std::vector<int> back;
    // The client's handler is replaced so events from the server can be counted. lastPeer,
    // recorded by the server handler, addresses this one client on channel 2.
    client->setEventHandler([&](const INetEventConnection::EventPtr& e, ChannelId, PeerId) {
        std::lock_guard<std::mutex> lock(mutex);
        back.push_back(static_cast<CountEvent&>(*e).seq);
        changed.notify_all();
    });
    EXPECT_TRUE(server->sendEvent(CountEvent(0, 42), SendOptions().setChannel(2).setPeerId(lastPeer)));
    ASSERT_TRUE(waitFor([&] { return back.size() == 1; }));
    EXPECT_EQ(back[0], 42);
}

TEST_F(ConnectionLoopback, OnePacketForSeveralPeersReachesEachKnownPeerOnce)
{
    ASSERT_TRUE(client->sendEvent(CountEvent(0, 1), SendOptions().setChannel(3)));
    ASSERT_TRUE(waitFor([this] { return received.size() == 1; }));
    std::vector<int> back;
    client->setEventHandler([&](const INetEventConnection::EventPtr& e, ChannelId, PeerId) {
        std::lock_guard<std::mutex> lock(mutex);
        back.push_back(static_cast<CountEvent&>(*e).seq);
        changed.notify_all();
    });
    IPacketConnection::Bytes bytes;
    // encode gives the event's wire bytes, which let the raw packet connection send them without
    // the event layer.
    ASSERT_TRUE(NetEventConnection::encode(CountEvent(0, 7), bytes));
    // A peer that is not connected is skipped; the known one gets it once,
    // in order with what was sent to it singly before and after.
    EXPECT_TRUE(server->sendEvent(CountEvent(0, 6), SendOptions().setPeerId(lastPeer)));
    serverEvents->sendToPeers({lastPeer + 100, lastPeer}, 3, bytes, true);
    EXPECT_TRUE(server->sendEvent(CountEvent(0, 8), SendOptions().setPeerId(lastPeer)));
    ASSERT_TRUE(waitFor([&] { return back.size() >= 3; }));
    // The extra wait gives a duplicate delivery time to arrive before the exact list is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(back, (std::vector<int>{6, 7, 8}));
}

TEST_F(ConnectionLoopback, FilesArriveWholeUnderTheirNameInKnownFoldersOnly)
{
    TempFolder srcFolder, dstFolder;
    const std::string& src = srcFolder.path();
    const std::string& dst = dstFolder.path();
    std::string content;
    // 300000 bytes of i * 7 truncated to a char, a repeating pattern large enough to need many
    // chunks.
    for (int i = 0; i < 300000; ++i)
        content.push_back(static_cast<char>(i * 7));
    std::ofstream(src + "/model.mesh", std::ios::binary) << content;
    // Opening and closing the stream creates an empty file.
    std::ofstream(src + "/empty.txt", std::ios::binary);
    std::ofstream(src + "/stray.mesh", std::ios::binary) << "x";

    // Makes a progress callback for one side, which appends each fraction under that side's prefix
    // and the file name.
    auto record = [this](const char* side) {
        return [this, side](const FileSRCallbackPara& p) {
            std::lock_guard<std::mutex> lock(mutex);
            progress[std::string(side) + p.fileName].push_back(p.fraction);
            changed.notify_all();
        };
    };
    // On the client, folders 7 and 8 both map to src; the server knows only folder 7.
    client->setupFiles({{7, src}, {8, src}}, record("sent:"), record("received:"), 5);
    server->setupFiles({{7, dst}}, record("sent:"), record("received:"), 5);

    // These three are refused at once: a path part in the name, unknown folder 99, and a file that
    // doesn't exist. stray.mesh is accepted locally because the client knows folder 8.
    EXPECT_FALSE(client->sendFile("../model.mesh", 7, kAllPeers));
    EXPECT_FALSE(client->sendFile("model.mesh", 99, kAllPeers));
    EXPECT_FALSE(client->sendFile("missing.mesh", 7, kAllPeers));
    ASSERT_TRUE(client->sendFile("stray.mesh", 8, kAllPeers)); // the server has no folder 8
    ASSERT_TRUE(client->sendFile("model.mesh", 7, kAllPeers));
    ASSERT_TRUE(client->sendFile("empty.txt", 7, kAllPeers));

    auto finished = [this](const std::string& key) {
        auto it = progress.find(key);
        return it != progress.end() && !it->second.empty() && it->second.back() == 1.0f;
    };
    // A file counts as finished only when its last reported fraction is exactly 1.0.
    ASSERT_TRUE(waitFor([&] {
        return finished("received:model.mesh") && finished("sent:model.mesh") && finished("received:empty.txt");
    }));
    EXPECT_EQ(fileBytes(dst + "/model.mesh"), content);
    EXPECT_TRUE(exists(dst + "/empty.txt"));
    // The hidden .name.part file is gone once the file is complete. The file for the unknown
    // folder leaves neither a file nor a part file, and no received progress.
    EXPECT_FALSE(exists(dst + "/.model.mesh.part"));
    EXPECT_FALSE(exists(dst + "/stray.mesh"));
    EXPECT_FALSE(exists(dst + "/.stray.mesh.part"));
    std::lock_guard<std::mutex> lock(mutex);
    const auto& sent = progress["sent:model.mesh"];
    // The large file reports progress more than once, and the fractions never go down.
    EXPECT_GT(sent.size(), 1u);
    for (std::size_t i = 1; i < sent.size(); ++i)
        EXPECT_LE(sent[i - 1], sent[i]);
    EXPECT_EQ(progress.count("received:stray.mesh"), 0u);
}

TEST_F(PairedLoopback, FilesTravelOnlyBetweenPairedConnectionsAndNameTheEventPeer)
{
    TempFolder srcFolder, dstFolder;
    std::ofstream(srcFolder.path() + "/a.nvsx", std::ios::binary) << std::string(100000, 'a');
    std::ofstream(dstFolder.path() + "/b.nvsx", std::ios::binary) << std::string(1000, 'b');
    auto record = [this](const char* side) {
        return [this, side](const FileSRCallbackPara& p) {
            std::lock_guard<std::mutex> lock(mutex);
            progress[std::string(side) + p.fileName].push_back(p.fraction);
            progressPeer[std::string(side) + p.fileName] = p.peer;
            changed.notify_all();
        };
    };
    client->setupFiles({{14, srcFolder.path()}}, record("sent:"), record("received:"), 5);
    server->setupFiles({{14, dstFolder.path()}}, record("sent:"), record("received:"), 5);
    std::vector<std::string> asked;
    // The hook gets the peer, name, folder and size before a file is accepted; returning true lets
    // it in. It must be asked exactly once, with the event peer, for a.nvsx.
    server->setFileAcceptHook([&](std::uint32_t peer, const std::string& name, int folder, std::uint64_t size) {
        std::lock_guard<std::mutex> lock(mutex);
        asked.push_back(std::to_string(peer) + " " + name + " " + std::to_string(folder) + " " + std::to_string(size));
        return true;
    });
    // The event peer the server knows this client as.
    ASSERT_TRUE(client->sendEvent(CountEvent(0, 1), SendOptions()));
    ASSERT_TRUE(waitFor([this] { return !received.empty(); }));
    // Pairing takes a round trip: the client sends once it is paired.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // sendFile fails until pairing has completed, so it is retried every 10 ms for up to 5
    // seconds.
    while (!client->sendFile("a.nvsx", 14, kAllPeers) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(waitFor([this] { return progress["received:a.nvsx"].size() && progress["received:a.nvsx"].back() == 1.0f; }));
    EXPECT_EQ(progressPeer["received:a.nvsx"], lastPeer);
    EXPECT_EQ(asked, (std::vector<std::string>{std::to_string(lastPeer) + " a.nvsx 14 100000"}));
    EXPECT_EQ(fileBytes(dstFolder.path() + "/a.nvsx"), std::string(100000, 'a'));

    // Back to the client by its event peer; an unknown peer has no file connection.
    EXPECT_FALSE(server->sendFile("b.nvsx", 14, lastPeer + 100));
    ASSERT_TRUE(server->sendFile("b.nvsx", 14, lastPeer));
    ASSERT_TRUE(waitFor([this] { return progress["received:b.nvsx"].size() && progress["received:b.nvsx"].back() == 1.0f; }));
    EXPECT_EQ(progressPeer["sent:b.nvsx"], lastPeer);
}

TEST_F(PairedLoopback, AFileConnectionWithoutAKnownTokenIsDroppedAndWritesNothing)
{
    TempFolder dstFolder;
    server->setupFiles({{14, dstFolder.path()}}, nullptr, [this](const FileSRCallbackPara& p) {
        std::lock_guard<std::mutex> lock(mutex);
        progress[p.fileName].push_back(p.fraction);
        changed.notify_all();
    }, 5);
    // 17 bytes: kind 6 followed by 16 bytes of a made-up token.
    IPacketConnection::Bytes wrongToken(17, 0x5A);
    wrongToken[0] = 6;
    // A hand-built BEGIN: kind 1, id 1, folder 14, name length 6, the name "x.nvsx" (finished by
    // the next push), then a size of 3 as 8 bytes.
    IPacketConnection::Bytes begin{1, 1, 0, 0, 0, 14, 0, 0, 0, 6, 0, 0, 0, 'x', '.', 'n', 'v', 's'};
    begin.push_back('x');
    for (int i = 0; i < 8; ++i)
        begin.push_back(i == 0 ? 3 : 0);
    // A made-up token first, or a file's BEGIN without any token.
    for (const auto& opener : {wrongToken, begin}) {
        auto raw = createStreamClientConnection(FileService::kMaxFilePacketBytes);
        bool up = false, gone = false;
        raw->subscribeToConnectionStarted([&] {
            std::lock_guard<std::mutex> lock(mutex);
            up = true;
            changed.notify_all();
        });
        raw->setPeerHandlers(nullptr, [&](PeerId) {
            std::lock_guard<std::mutex> lock(mutex);
            gone = true;
            changed.notify_all();
        });
        raw->connect(Address(std::string(kTestServerIp) + ":40001"), 0, 5000);
        ASSERT_TRUE(waitFor([&] { return up; }));
        raw->send(kAllPeers, 0, opener, true);
        raw->send(kAllPeers, 0, begin, true);
        raw->send(kAllPeers, 0, IPacketConnection::Bytes{2, 1, 0, 0, 0, 'a', 'b', 'c'}, true);
        raw->send(kAllPeers, 0, IPacketConnection::Bytes{3, 1, 0, 0, 0}, true);
        EXPECT_TRUE(waitFor([&] { return gone; })) << "the server closes it at once";
        raw->stop();
    }
    EXPECT_FALSE(exists(dstFolder.path() + "/x.nvsx"));
    EXPECT_FALSE(exists(dstFolder.path() + "/.x.nvsx.part"));
    EXPECT_TRUE(progress.empty());
}

TEST_F(ConnectionLoopback, AnIncomingFileWithoutDataIsAbortedAndItsTemporaryFileRemoved)
{
    TempFolder dstFolder;
    const std::string part = dstFolder.path() + "/.slow.bin.part";
    server->setupFiles({{7, dstFolder.path()}}, nullptr, nullptr, 5);
    std::vector<std::string> dropped;
    server->setFileDroppedHook([&](std::uint32_t, const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex);
        dropped.push_back(name);
    });
    RawFilePeer peer(mutex, changed);
    ASSERT_TRUE(waitFor([&] { return peer.up; }));
    // Transfer 1 into folder 7, declaring 1000 bytes, of which only 10 are ever sent.
    peer.begin(1, 7, "slow.bin", 1000);
    // The chunk comes a while after the BEGIN: it is what counts as the last data.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    peer.chunk(1, std::string(10, 'x'));
    // The ack shows the chunk was written, so the part file exists at this point.
    ASSERT_TRUE(waitFor([&] { return peer.acks == 1; }));
    EXPECT_TRUE(exists(part));

    // The BEGIN was about 1.5 s ago but the chunk only just came, so neither a 1000 ms nor a 60000
    // ms limit aborts it. Idle time counts from the last data, not from the BEGIN.
    server->setFileIdleLimit(1000);
    server->sweepIdleFiles();
    server->setFileIdleLimit(60000);
    server->sweepIdleFiles();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    {
        std::lock_guard<std::mutex> lock(mutex);
        EXPECT_TRUE(peer.aborts.empty()) << "a file that had data within the limit stays";
    }
    EXPECT_TRUE(exists(part));

    // With a 1 ms limit and 20 ms waited, the sweep aborts the transfer with kIdle, removes its
    // part file and reports its name to the dropped hook.
    server->setFileIdleLimit(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    server->sweepIdleFiles();
    ASSERT_TRUE(waitFor([&] { return peer.aborts.count(1) > 0; }));
    EXPECT_EQ(peer.aborts[1], FileService::kIdle);
    EXPECT_FALSE(exists(part));
    EXPECT_EQ(dropped, (std::vector<std::string>{"slow.bin"}));
    // Data after the abort is not written anywhere.
    peer.chunk(1, std::string(10, 'y'));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(exists(part));
    EXPECT_FALSE(exists(dstFolder.path() + "/slow.bin"));
}

TEST_F(ConnectionLoopback, AnIncomingFileMustGainEnoughInEachWindow)
{
    TempFolder dstFolder;
    server->setupFiles({{7, dstFolder.path()}}, nullptr, nullptr, 5);
    // Each window must bring at least 100 bytes, unless the rest of the file is smaller.
    server->setFileMinProgress(100, 300);
    RawFilePeer peer(mutex, changed);
    ASSERT_TRUE(waitFor([&] { return peer.up; }));
    // id, size, what each window brings; a file stays while every window so far
    // brought 100 bytes or the rest of it.
    struct Case {
        // Case 1 brings 30 and case 3 brings 99, so both fall after the first window. Case 2
        // brings 150 and then nothing, so it falls after the second. Case 4 is all 60 of its 60
        // bytes, and case 5's second window is exactly its remaining 50, so neither is aborted.
        std::uint32_t id;
        std::uint64_t size;
        std::vector<std::string> windows;
        int abortedAfter; // 0: never
    } cases[] = {
        {1, 1000, {std::string(30, 't')}, 1},                     // a trickle
        {2, 1000, {std::string(150, 's'), ""}, 2},                // steady, then nothing
        {3, 1000, {std::string(99, 'a')}, 1},                     // one byte short
        {4, 60, {std::string(60, 'w'), ""}, 0},                   // all of it: nothing is left to gain
        {5, 1000, {std::string(950, 'x'), std::string(50, 'y')}, 0}, // the rest is less than the minimum
    };
    for (const auto& c : cases)
        peer.begin(c.id, 7, "f" + std::to_string(c.id) + ".bin", c.size);
    int acks = 0;
    for (std::size_t w = 0; w < 2; ++w) {
        for (const auto& c : cases)
            if (w < c.windows.size() && !c.windows[w].empty() && (c.abortedAfter == 0 || c.abortedAfter > int(w))) {
                peer.chunk(c.id, c.windows[w]);
                ++acks;
            }
        ASSERT_TRUE(waitFor([&] { return peer.acks >= acks; }));
        // Each pass sleeps 400 ms and then sweeps, so each pass is judged as one window.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        server->sweepIdleFiles();
        for (const auto& c : cases) {
            // A case counts as aborted once the window number, counting from 1, reaches
            // abortedAfter.
            const bool aborted = c.abortedAfter != 0 && c.abortedAfter <= static_cast<int>(w) + 1;
            const std::string name = "f" + std::to_string(c.id) + ".bin";
            if (aborted) {
                EXPECT_TRUE(waitFor([&] { return peer.aborts.count(c.id) > 0; })) << name << " window " << w;
                EXPECT_FALSE(exists(dstFolder.path() + "/." + name + ".part")) << name;
            } else {
                EXPECT_TRUE(exists(dstFolder.path() + "/." + name + ".part")) << name << " window " << w;
            }
        }
    }
    std::lock_guard<std::mutex> lock(mutex);
    for (const auto& a : peer.aborts)
        EXPECT_EQ(a.second, FileService::kIdle) << a.first;
    // Three transfers are aborted, all with kIdle, the same reason as a silent file.
    EXPECT_EQ(peer.aborts.size(), 3u);
}

TEST_F(ConnectionLoopback, AFullTableRefusesWithItsOwnReasonAndCountsOnlyLiveFiles)
{
    TempFolder dstFolder;
    server->setupFiles({{7, dstFolder.path()}}, nullptr, nullptr, 5);
    auto lines = std::make_shared<NetLines>();
    yake::logging::logger::instance().addListener(lines);
    RawFilePeer peer(mutex, changed);
    ASSERT_TRUE(waitFor([&] { return peer.up; }));
    // Exactly kMaxIncoming transfers fill the table, so only the next BEGIN is refused.
    const std::uint32_t n = FileService::kMaxIncoming;
    for (std::uint32_t id = 1; id <= n; ++id)
        peer.begin(id, 7, "f" + std::to_string(id), 100);
    peer.begin(n + 1, 7, "over", 100);
    ASSERT_TRUE(waitFor([&] { return peer.aborts.count(n + 1) > 0; }));
    yake::logging::logger::instance().removeListener(lines);
    EXPECT_EQ(peer.aborts.size(), 1u) << "only the one beyond the table";
    EXPECT_EQ(peer.aborts[n + 1], FileService::kTableFull);
    bool said = false;
    for (const auto& l : lines->lines()) {
        // No line may blame the name for the refusal, and one line has to name 'over' and the full
        // table.
        EXPECT_EQ(l.find("not a plain name"), std::string::npos) << l;
        said = said || (l.find("'over'") != std::string::npos && l.find("full") != std::string::npos);
    }
    EXPECT_TRUE(said) << "the log names the full table";

    // A file its sender gave up frees its place; the next one is taken.
    peer.abort(1);
    // Once transfer 1 has been given up, its place is free, so "next" is accepted. Its chunk is
    // acked and its part file is there, while f1's part file is removed.
    peer.begin(n + 2, 7, "next", 100);
    peer.chunk(n + 2, "abc");
    ASSERT_TRUE(waitFor([&] { return peer.acks == 1; }));
    EXPECT_EQ(peer.aborts.count(n + 2), 0u);
    EXPECT_TRUE(exists(dstFolder.path() + "/.next.part"));
    EXPECT_FALSE(exists(dstFolder.path() + "/.f1.part"));
}

TEST_F(PairedLoopback, FilesLargerThanTheSendQueueTakeTurnsAndArriveWholeBothWays)
{
    TempFolder srcFolder, dstFolder;
    auto noise = [](int seed) {
        // 6 << 20 = 6291456 bytes from a xorshift generator seeded per file. The two files differ
        // and barely compress, and each is larger than the send queue.
        std::string s(6 << 20, '\0');
        std::uint32_t x = 2463534242u + static_cast<std::uint32_t>(seed);
        for (auto& c : s) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            c = static_cast<char>(x);
        }
        return s;
    };
    const std::string one = noise(1), two = noise(2);
    std::ofstream(srcFolder.path() + "/one.nvsx", std::ios::binary) << one;
    std::ofstream(srcFolder.path() + "/two.nvsx", std::ios::binary) << two;
    std::ofstream(dstFolder.path() + "/back.nvsx", std::ios::binary) << two;
    std::vector<std::string> order; // first and last received progress of each file, in turn
    auto record = [this, &order](const char* side) {
        return [this, side, &order](const FileSRCallbackPara& p) {
            std::lock_guard<std::mutex> lock(mutex);
            auto& seen = progress[std::string(side) + p.fileName];
            // Only a file's first report ("begun") and its 1.0 report ("done") go into order, so
            // the list shows how transfers overlap.
            if (seen.empty() || p.fraction == 1.0f)
                order.push_back(std::string(side) + p.fileName + (p.fraction == 1.0f ? " done" : " begun"));
            seen.push_back(p.fraction);
            changed.notify_all();
        };
    };
    client->setupFiles({{14, srcFolder.path()}}, record("sent:"), record("received:"), 5);
    server->setupFiles({{14, dstFolder.path()}}, record("sent:"), record("received:"), 5);
    ASSERT_TRUE(client->sendEvent(CountEvent(0, 1), SendOptions()));
    ASSERT_TRUE(waitFor([this] { return !received.empty(); }));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // This local flag hides the fixture member of the same name and only tracks whether the first
    // sendFile succeeded.
    bool paired = false;
    while (!paired && std::chrono::steady_clock::now() < deadline) {
        // Both files start within one step of the network thread, so that
        // nothing of the first has gone before the second is there.
        NetThread::instance().call([&] {
            paired = client->sendFile("one.nvsx", 14, kAllPeers);
            if (paired) {
                EXPECT_TRUE(client->sendFile("two.nvsx", 14, kAllPeers));
            }
        });
        if (!paired)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(paired);
    // A file sent from server to client over the same pair while the two uploads are running.
    ASSERT_TRUE(server->sendFile("back.nvsx", 14, lastPeer));
    auto done = [this](const std::string& key) {
        auto it = progress.find(key);
        return it != progress.end() && !it->second.empty() && it->second.back() == 1.0f;
    };
    ASSERT_TRUE(waitFor([&] {
        return done("received:one.nvsx") && done("received:two.nvsx") && done("sent:one.nvsx") &&
               done("sent:two.nvsx") && done("received:back.nvsx");
    }, 30000));
    EXPECT_EQ(fileBytes(dstFolder.path() + "/one.nvsx"), one);
    EXPECT_EQ(fileBytes(dstFolder.path() + "/two.nvsx"), two);
    EXPECT_EQ(fileBytes(srcFolder.path() + "/back.nvsx"), two);
    // The second file did not wait for the whole first one.
    std::lock_guard<std::mutex> lock(mutex);
    // Gives an entry's position in order, or order's size when it is absent, so a missing entry
    // counts as last.
    const auto at = [&](const std::string& what) { return std::find(order.begin(), order.end(), what) - order.begin(); };
    // The second file started arriving before the first finished, which shows the two large files
    // take turns instead of queuing whole.
    EXPECT_LT(at("received:two.nvsx begun"), at("received:one.nvsx done"));
}
