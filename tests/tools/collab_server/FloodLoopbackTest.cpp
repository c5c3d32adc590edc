// The server under floods from logged-in accounts, in this process on the
// loopback ports: logins that cannot change their answer cost no hash, and
// slow uploads give their places in a full file table to a newcomer.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "collab/IFileTransferService.h"
#include "collab/LogInMessages.h"
#include "collab/TransferMessages.h"
#include "platform/corelane/net/FileService.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestServerAddress.h"
#include "tools/collab_server/AccountStore.h"
#include "tools/collab_server/CollabServer.h"
#include "tools/collab_server/IdleConnection.h"
#include "tools/collab_server/LogInServerService.h"
#include "tools/collab_server/PasswordHash.h"
#include "tools/collab_server/RawFileConnection.h"
#include "tools/collab_server/ResourceStore.h"
#include "tools/collab_server/TransferServerService.h"

using collab_server::IdleConnection;
using collab_server::RawFileConnection;
using Clock = std::chrono::steady_clock;

namespace {

long msSince(Clock::time_point t)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count());
}

/// The server as nestiva_collab_server puts it together, with the options a
/// test gives.
struct Server {
    Server(const std::string& folder, const collab_server::HashCost& cost, std::size_t workers,
           collab_server::TransferServerService::Options options = {})
    {
        accounts.setHashCost(cost);
        EXPECT_TRUE(accounts.open(folder + "/accounts.sqlite"));
        EXPECT_TRUE(resources.open(folder + "/accounts.sqlite"));
        std::filesystem::create_directories(folder + "/packages");
        server.setWorkers(workers);
        logins = std::make_shared<collab_server::LogInServerService>(server, accounts);
        server.addService(logins, "");
        options.packageFolder = folder + "/packages/";
        collab_server::TransferServerService::Hooks hooks;
        hooks.userOf = [this](yake::net::PeerId peer) { return logins->userOf(peer); };
        hooks.peerIp = [this](yake::net::PeerId peer) { return server.peerIp(peer); };
        hooks.send = [this](yake::net::PeerId peer, const yake::net::NetEvent& e) { server.send(peer, e); };
        hooks.sendFile = [](yake::net::PeerId, const std::string&, int) { return false; };
        hooks.freeBytes = [] { return std::uint64_t(1) << 50; };
        server.addService(std::make_shared<collab_server::TransferServerService>(resources, options, hooks), "");
        EXPECT_TRUE(server.start()) << server.lastError();
    }
    ~Server() { server.stop(); }

    /// Accounts `name` with password "pw", all sharing one hash made once.
    void givenAccounts(const std::vector<std::string>& names)
    {
        const std::string hash = collab_server::PasswordHash::hash("pw", accounts.hashCost());
        for (const auto& name : names)
            ASSERT_EQ(accounts.registerHashed(IdleConnection::account(name, "pw"), hash), 1) << name;
    }

    collab_server::AccountStore accounts;
    collab_server::ResourceStore resources;
    collab_server::CollabServer server{kTestServerIp};
    std::shared_ptr<collab_server::LogInServerService> logins;
};

std::unique_ptr<IdleConnection> connectFrom(const std::string& source)
{
    auto c = std::make_unique<IdleConnection>(source, kTestServerIp, 40000);
    EXPECT_TRUE(c->waitUntilConnected(5000)) << source;
    return c;
}

/// A logged-in client from its own address whose file connection is paired.
struct Uploader {
    Uploader(const std::string& source, const std::string& name)
        : events(connectFrom(source)), files(source, kTestServerIp)
    {
        EXPECT_TRUE(files.pairWith(*events, 5000)) << source;
        EXPECT_EQ(events->logIn(name, "pw", 10000), 1) << name;
    }
    /// Offers the scene `names[0]` needing the others (70); true once answered.
    bool offer(const std::vector<std::string>& names)
    {
        collab::c2sSendFileRequestMsg m;
        m.type = 2;
        m.names = names;
        m.folderIds.assign(names.size(), 14);
        std::vector<std::uint8_t> answer;
        return events->send(m) && events->nextWith(collab::kSendFileResponse, answer, 10000);
    }
    /// The next file packet of `kind` (ACK 4, ABORT 5) for transfer `id`; false when none came within `ms`.
    bool await(std::uint8_t kind, std::uint32_t id, int ms, RawFileConnection::Bytes* packet = nullptr)
    {
        const auto until = Clock::now() + std::chrono::milliseconds(ms);
        RawFileConnection::Bytes p;
        while (Clock::now() < until)
            if (files.next(p, 50)) {
                std::uint8_t k;
                std::uint32_t i;
                if (RawFileConnection::kindAndId(p, k, i) && k == kind && i == id) {
                    if (packet)
                        *packet = p;
                    return true;
                }
                seen.push_back(p);
            }
        return false;
    }

    std::unique_ptr<IdleConnection> events;
    RawFileConnection files;
    std::vector<RawFileConnection::Bytes> seen; // packets passed over by await
};

} // namespace

// Sixty connections from six addresses, each logged in to its own account,
// send their own login again and again: each is answered 0 at once, without
// a hash and without counting as a failure, and a bystander's login waits
// behind none of them.
TEST(FloodLoopback, ReLoginFloodLeavesABystanderFast)
{
    TempFolder folder;
    Server s(folder.path(), collab_server::HashCost(), 4);
    std::vector<std::string> names{"bystander"};
    for (int a = 0; a < 6; ++a)
        for (int i = 0; i < 10; ++i)
            names.push_back("flood" + std::to_string(a) + "_" + std::to_string(i));
    s.givenAccounts(names);

    std::vector<std::unique_ptr<IdleConnection>> flooders;
    for (std::size_t i = 1; i < names.size(); ++i) {
        flooders.push_back(connectFrom("127.0.30." + std::to_string(1 + (i - 1) / 10)));
        flooders.back()->send(collab::c2sEvtLogInMsg(names[i], IdleConnection::scrambled(names[i], "pw"), 1, 1));
    }
    // Every connection is polled while the first logins are hashed.
    std::vector<int> first(flooders.size(), IdleConnection::kNoAnswer);
    const auto until = Clock::now() + std::chrono::seconds(60);
    while (std::count(first.begin(), first.end(), IdleConnection::kNoAnswer) > 0 && Clock::now() < until)
        for (std::size_t i = 0; i < flooders.size(); ++i)
            if (first[i] == IdleConnection::kNoAnswer) {
                flooders[i]->poll(0);
                first[i] = flooders[i]->nextResult(collab::kLogInReply, 0);
            }
    for (std::size_t i = 0; i < flooders.size(); ++i)
        ASSERT_EQ(first[i], 1) << names[i + 1];

    auto bystander = connectFrom("127.0.3.1");
    auto logInOnce = [&] {
        const auto t = Clock::now();
        EXPECT_EQ(bystander->logIn("bystander", "pw", 30000), 1);
        const long ms = msSince(t);
        bystander->send(collab::c2sEvtLogInMsg("", "", 0, 0));
        return ms;
    };
    long alone = 0;
    for (int i = 0; i < 3; ++i)
        alone = std::max(alone, logInOnce());

    std::atomic<bool> stop{false};
    std::atomic<long> zeros{0}, others{0};
    std::thread flood([&] {
        std::vector<bool> waiting(flooders.size(), false);
        while (!stop) {
            for (std::size_t i = 0; i < flooders.size(); ++i) {
                auto& c = *flooders[i];
                if (!waiting[i])
                    waiting[i] = c.send(collab::c2sEvtLogInMsg(names[i + 1], IdleConnection::scrambled(names[i + 1], "pw"), 1, 1));
                c.poll(0);
                std::vector<std::uint8_t> p;
                while (c.next(p, 0))
                    if (p[0] == collab::kLogInReply) {
                        waiting[i] = false;
                        (p.size() == 5 && p[1] == 0 && p[2] == 0 && p[3] == 0 && p[4] == 0 ? zeros : others)++;
                    }
            }
        }
    });
    const auto started = Clock::now();
    while (zeros < 600 && msSince(started) < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const long before = zeros;
    const auto t = Clock::now();
    long flooded = 0;
    for (int i = 0; i < 5; ++i)
        flooded = std::max(flooded, logInOnce());
    const long window = std::max(msSince(t), 1L), during = zeros - before;
    stop = true;
    flood.join();

    EXPECT_EQ(others.load(), 0) << "every repeated login is answered 0: no hold, no -1";
    EXPECT_LT(flooded, 4 * alone + 1000) << "alone the slowest took " << alone << " ms";
    // Four workers hash at most 4 * window / alone logins in the window (a
    // login alone is one hash and more): the flood got far more answers.
    EXPECT_GT(during * alone, 20 * 4 * window) << during << " repeated logins answered in " << window << " ms";
}

// Sixteen accounts, each from its own address, hold all 256 places of the
// file table with files that got 1,000 bytes and nothing more: a seventeenth
// user's 5 kB upload still goes through, in the place of one of them (whose
// sender is told ABORT 6).
TEST(FloodLoopback, SeventeenthUploadFindsAPlaceBesideSlowFiles)
{
    TempFolder folder;
    Server s(folder.path(), {1, 8 << 10}, 2);
    std::vector<std::string> names;
    for (int i = 0; i < 17; ++i)
        names.push_back("holder" + std::to_string(i));
    s.givenAccounts(names);

    std::vector<std::unique_ptr<Uploader>> holders;
    Clock::time_point firstTaken;
    for (int h = 0; h < 16; ++h) {
        holders.push_back(std::make_unique<Uploader>("127.0.31." + std::to_string(h + 1), names[h]));
        Uploader& u = *holders.back();
        std::vector<std::string> scene;
        for (int j = 0; j < 16; ++j)
            scene.push_back(names[h] + "_" + std::to_string(j) + ".scene");
        ASSERT_TRUE(u.offer(scene)) << h;
        for (std::uint32_t j = 0; j < 16; ++j) {
            u.files.send(RawFileConnection::begin(j, 14, collab::packageNameOf(scene[j]), 10u << 20));
            u.files.send(RawFileConnection::chunk(j, 1000));
        }
        for (std::uint32_t j = 0; j < 16; ++j)
            ASSERT_TRUE(u.await(4, j, 10000)) << "holder " << h << " file " << j << " was not taken";
        if (h == 0)
            firstTaken = Clock::now();
    }
    // The first holder's files must be slow: 1,000 bytes in more than 1000 / 16 KiB/s (61 ms).
    while (msSince(firstTaken) < 200)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    Uploader late("127.0.32.1", names[16]);
    ASSERT_TRUE(late.offer({"late.scene"}));
    late.files.send(RawFileConnection::begin(7, 14, "late.nvsx", 5000));
    late.files.send(RawFileConnection::chunk(7, 5000));
    RawFileConnection::Bytes ack;
    ASSERT_TRUE(late.await(4, 7, 10000, &ack))
        << "no ACK; the last packet's kind " << (late.seen.empty() ? -1 : late.seen.back()[0]) << ", last byte "
        << (late.seen.empty() ? -1 : late.seen.back().back());
    std::uint64_t received = 0;
    ASSERT_EQ(ack.size(), 13u);
    std::copy(ack.begin() + 5, ack.end(), reinterpret_cast<std::uint8_t*>(&received));
    EXPECT_EQ(received, 5000u);

    int aborted = 0;
    for (auto& h : holders) {
        h->files.poll(100);
        RawFileConnection::Bytes p;
        while (h->files.next(p, 0)) {
            std::uint8_t kind;
            std::uint32_t id;
            if (RawFileConnection::kindAndId(p, kind, id) && kind == 5) {
                ++aborted;
                EXPECT_EQ(p.size(), 6u);
                EXPECT_EQ(p.back(), yake::net::FileService::kIdle);
            }
        }
    }
    EXPECT_EQ(aborted, 1) << "one slow file gave its place";
}
