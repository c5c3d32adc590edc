// Shared editing and talk through the real server on loopback: clients with
// their own hosts and the real services, each scene a fake one.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "collab/ILogInNetService.h"
#include "collab/INetClientHost.h"
#include "collab/ISceneNetService.h"
#include "collab/ITalkNetService.h"
#include "collab/TalkMessages.h"
#include "scene3d/net/I3DSceneNet.h"
#include "scene3d/net/SceneNetEvents.h"
#include "tests/scene3d/net/FakeNetScene.h"
#include "tests/support/TestServerAddress.h"
#include "tools/collab_server/ServerProcess.h"

using namespace collab;
using yake::math::Vector3;

namespace {

// Path to the built server binary that ServerProcess starts for the loopback test.
const std::string kServer = std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva_collab_server";

// One client: its own host with log-in, scene and talk services, a fake scene bridged through an
// I3DSceneNet, and the talk traffic it has received.
struct Peer {
    explicit Peer(const std::string& name)
        : host(NetConnectSetting::forIp(kTestServerIp)), logIn(std::make_shared<ILogInNetService>()),
          sceneService(std::make_shared<ISceneNetService>()), backlog(std::make_shared<TalkBacklog>()),
          talk(std::make_shared<ITalkNetService>(backlog)), name(name)
    {
        addNetService(host, logIn, "");
        addNetService(host, sceneService, "");
        addNetService(host, backlog, "");
        // A refused registration also ends the wait in start, so start goes on to log in either
        // way.
        logIn->connectLogInOk([this] { loggedIn = true; });
        logIn->connectRegisterOk([this] { registered = true; });
        logIn->connectRegisterFailed([this](int) { registered = true; });
        // Every peer starts with model 1 at (1, 0, 0) and sofa in its library. A refused drag must
        // put model 1 back there.
        scene.models[1].position = {1, 0, 0};
        scene.library["sofa"] = true;
        net.setScene(&scene);
        net.setService(sceneService.get());
        net.setNameMaps({{"m1", 1}}, {{"wall", 2}});
        sceneService->connectEventHandler(
            [this](unsigned id, const yake::net::NetEvent& e) { SceneNetEvents::handle(net, scene, id, e); });
    }

    // Registers, logs in, then waits for the client list that sets ownTalkId. Returns false if the
    // host fails to start or either wait passes 5 s.
    bool start()
    {
        if (!host.start())
            return false;
        addNetService(host, talk, "");
        // Events are sorted by id and downcast: talk lines are kept, the client list gives
        // ownTalkId, and each disconnect appends the leaving client's id to left.
        talk->connectEventHandler([this](unsigned id, const yake::net::NetEvent& e) {
            if (id == kTalkLine)
                lines.push_back(static_cast<const s2cEvtTalkMsg&>(e));
            if (id == kClientList)
                ownTalkId = static_cast<const s2cEvtClientListMsg&>(e).ownId;
            if (id == kClientDisconnect)
                left.push_back(static_cast<const s2cEvtClientDisconnectMsg&>(e).clientId);
        });
        UserRegInfo info;
        info.userName = name;
        info.password = "pw";
        info.email = name + "@example.org";
        sendUserRegister(info, *logIn);
        int one = 1;
        return pumpUntil({this}, [this] { return registered; }) && sendLogIn(name, *logIn, "pw", &one) &&
               pumpUntil({this}, [this] { return loggedIn && ownTalkId != 0; });
    }

    // The join key is scene name and password joined by '::'. All peers share room::pw, so they
    // land in one scene.
    void join() { sceneService->sendNetEvent(c2sEvtNetClientAddMsg("room::pw", name)); }

    // Each round drains every listed peer's host, then tests done, then sleeps 1 ms. Returns false
    // once ms milliseconds pass; unlisted peers are not drained.
    static bool pumpUntil(std::vector<Peer*> peers, const std::function<bool()>& done, int ms = 5000)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < deadline) {
            for (Peer* p : peers)
                p->host.drainHandedOver();
            if (done())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    INetClientHost host;
    std::shared_ptr<ILogInNetService> logIn;
    std::shared_ptr<ISceneNetService> sceneService;
    std::shared_ptr<TalkBacklog> backlog;
    std::shared_ptr<ITalkNetService> talk;
    std::string name;
    FakeNetScene scene;
    I3DSceneNet net;
    bool loggedIn = false;
    bool registered = false;
    int ownTalkId = 0;
    std::vector<s2cEvtTalkMsg> lines;
    std::vector<int> left;
};

} // namespace

TEST(SharedSceneLoopback, JoinAddContendRestoreTalkAndDrop)
{
    // mkdtemp fills in the XXXXXX of tmpl in place, giving the server a fresh data folder that is
    // removed at the end.
    char tmpl[] = "/tmp/nestiva_shared_XXXXXX";
    const std::string data = mkdtemp(tmpl);
    collab_server::ServerProcess server;
    ASSERT_TRUE(server.start(kServer, {"--address", kTestServerIp, "--data", data})) << server.output();
    {
        Peer a("ann"), b("bo"), c("cy");
        ASSERT_TRUE(a.start());
        ASSERT_TRUE(b.start());
        ASSERT_TRUE(c.start());
        std::vector<Peer*> all{&a, &b, &c};

        // ann joins alone, and the test waits for her scene to go active before bo and cy join, so
        // she is the one who uploads.
        a.join();
        ASSERT_TRUE(Peer::pumpUntil(all, [&] { return a.net.isActive(); })) << "upload answered";
        b.join();
        c.join();
        ASSERT_TRUE(Peer::pumpUntil(all, [&] { return b.net.isActive() && c.net.isActive(); }));
        int netA = 0, netB = 0;
        ASSERT_TRUE(a.net.netIdOf(1, netA));
        ASSERT_TRUE(b.net.netIdOf(1, netB));
        EXPECT_EQ(netA, netB);

        // An add reaches the others once.
        a.scene.models[5].position = {2, 0, 0};
        a.net.sendAdd(5, "sofa");
        ASSERT_TRUE(Peer::pumpUntil(all, [&] { return b.scene.placed.size() == 1 && c.scene.placed.size() == 1; }));
        int sofa = 0;
        // a learns the net id of its model 5 only once the server confirms the add. b's placed
        // entry must carry that same id.
        ASSERT_TRUE(Peer::pumpUntil(all, [&] { return a.net.netIdOf(5, sofa); }));
        EXPECT_EQ(b.scene.placed.begin()->first, sofa);

        // A and B drag m1 at once: one gets it, the other is put back.
        EXPECT_EQ(a.net.tryLock(1), 1);
        EXPECT_EQ(b.net.tryLock(1), 1);
        for (Peer* p : {&a, &b}) {
            p->scene.models[1].position = p == &a ? Vector3(5, 0, 0) : Vector3(7, 0, 0);
            p->net.sendMove(1, false);
        }
        // Both answers must be in: the loser may hear of the winner's lock
        // before its own refusal.
        ASSERT_TRUE(Peer::pumpUntil(all, [&] {
            return !a.net.record(1)->awaitingResult && !b.net.record(1)->awaitingResult;
        }));
        // Which peer wins depends on the server's order, so the test reads it from the records
        // rather than assuming a.
        Peer& winner = a.net.record(1)->state == ModelNetRecord::Held ? a : b;
        Peer& loser = &winner == &a ? b : a;
        EXPECT_EQ(loser.net.record(1)->state, ModelNetRecord::Refused);
        EXPECT_EQ(loser.scene.models[1].position, Vector3(1, 0, 0)) << "put back";
        EXPECT_EQ(winner.net.finishDrag(1), 1);
        const Vector3 moved = winner.scene.models[1].position;
        ASSERT_TRUE(Peer::pumpUntil(all, [&] {
            return loser.scene.models[1].position == moved && c.scene.models[1].position == moved;
        }));

        // A late joiner sees what the others see.
        Peer d("di");
        ASSERT_TRUE(d.start());
        all.push_back(&d);
        d.join();
        // d must see the same state: m1 where the winner left it, and the sofa at (2, 0, 0) where
        // ann added it.
        ASSERT_TRUE(Peer::pumpUntil(all, [&] { return d.net.isActive() && d.scene.placed.size() == 1; }));
        EXPECT_EQ(d.scene.models[1].position, moved);
        EXPECT_EQ(d.scene.placed.begin()->second.position, Vector3(2, 0, 0));

        // Public and private lines arrive once.
        a.talk->sendTalkEvent(c2sEvtTalkMsg(a.ownTalkId, -1, "hello"));
        a.talk->sendTalkEvent(c2sEvtTalkMsg(a.ownTalkId, b.ownTalkId, "psst"));
        ASSERT_TRUE(Peer::pumpUntil(all, [&] { return b.lines.size() == 2 && c.lines.size() == 1; }));
        // Pumps 200 ms more with a condition that never holds, so any duplicate line would arrive
        // before the counts are checked.
        Peer::pumpUntil(all, [] { return false; }, 200);
        EXPECT_EQ(b.lines.size(), 2u);
        EXPECT_EQ(c.lines.size(), 1u);
        EXPECT_TRUE(a.lines.empty());
        EXPECT_TRUE(c.lines[0].isPublic);
        EXPECT_FALSE(b.lines[1].isPublic);
        EXPECT_EQ(b.lines[1].text, "psst");

        // A dropped client's lock is freed.
        ASSERT_EQ(c.net.tryLock(1), 1);
        ASSERT_TRUE(Peer::pumpUntil(all, [&] { return c.net.record(1)->state == ModelNetRecord::Held; }));
        // d must see c's lock before c drops, or the later wait for the unlock could pass at once.
        ASSERT_TRUE(Peer::pumpUntil(all, [&] { return d.net.record(1) && d.net.isLocked(1); }));
        const int cId = c.ownTalkId;
        // Stopping c's host drops its connection. The server must then free c's lock and tell the
        // others, within up to 10 s.
        c.host.stop();
        all = {&a, &b, &d};
        ASSERT_TRUE(Peer::pumpUntil(all, [&] { return !d.net.isLocked(1); }, 10000)) << "unlocked after the drop";
        EXPECT_TRUE(Peer::pumpUntil(all, [&] { return !a.left.empty() && a.left.back() == cId; }));
        for (Peer* p : all)
            p->host.stop();
    }
    // stop gives the server's wait status, and WIFEXITED fails the test if the server ended by a
    // signal.
    const int status = server.stop();
    EXPECT_TRUE(WIFEXITED(status)) << server.output();
    std::filesystem::remove_all(data);
}
