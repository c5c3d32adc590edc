// A logged-in client whose server goes away mid-session, stopped cleanly or
// killed: the host tells it once, in bounded time, and counts as not
// connected from then on.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "collab/ILogInNetService.h"
#include "collab/INetClientHost.h"
#include "collab/UserRegInfo.h"
#include "tests/support/TestServerAddress.h"
#include "tools/collab_server/ServerProcess.h"

using namespace collab;
using Clock = std::chrono::steady_clock;

namespace {

// The server binary is run from the build directory as a separate process.
const std::string kServer = std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva_collab_server";

// Handed-over events are drained on this thread every 5 ms, so the handlers run here, until done()
// holds or ms milliseconds pass. It returns false on timeout.
bool pumpUntil(INetClientHost& host, const std::function<bool()>& done, int ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < deadline) {
        host.drainHandedOver();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

} // namespace

TEST(ConnectionLoss, ServerStoppedOrKilledIsToldOnceWithinFifteenSeconds)
{
    // The same session runs twice, once ending with a clean stop and once with SIGKILL.
    for (const bool kill : {false, true}) {
        SCOPED_TRACE(kill ? "kill -9" : "clean stop");
        // mkdtemp fills in the XXXXXX, so each run's server gets its own empty data folder.
        char tmpl[] = "/tmp/nestiva_loss_XXXXXX";
        const std::string data = mkdtemp(tmpl);
        collab_server::ServerProcess server;
        ASSERT_TRUE(server.start(kServer, {"--address", kTestServerIp, "--data", data})) << server.output();

        INetClientHost host(NetConnectSetting::forIp(kTestServerIp));
        auto logIn = std::make_shared<ILogInNetService>();
        addNetService(host, logIn, "");
        bool registered = false, loggedIn = false;
        int lost = 0;
        logIn->connectRegisterOk([&] { registered = true; });
        logIn->connectLogInOk([&] { loggedIn = true; });
        host.setConnectionLostHandler([&] { ++lost; });
        ASSERT_TRUE(host.start());
        UserRegInfo info;
        info.userName = "lin";
        info.password = "pw";
        info.email = "lin@example.org";
        ASSERT_TRUE(sendUserRegister(info, *logIn));
        // Registration must be confirmed before logging in with the same name and password.
        ASSERT_TRUE(pumpUntil(host, [&] { return registered; }, 10000));
        const int one = 1;
        ASSERT_TRUE(sendLogIn("lin", *logIn, "pw", &one));
        ASSERT_TRUE(pumpUntil(host, [&] { return loggedIn; }, 10000));
        EXPECT_TRUE(host.connected());
        // Quiet for a while first: a session that is up is not taken for lost.
        EXPECT_FALSE(pumpUntil(host, [&] { return lost > 0; }, 1500));

        // The clock starts before the server is stopped or killed, so the time measured includes
        // how long the stop itself takes.
        const auto gone = Clock::now();
        if (kill)
            ASSERT_EQ(::kill(server.pid(), SIGKILL), 0);
        else
            EXPECT_EQ(server.stop(), 0);
        // The wait of 20 seconds is longer than the 15-second bound, so a late notice fails the
        // bound and not the wait.
        ASSERT_TRUE(pumpUntil(host, [&] { return lost > 0; }, 20000)) << "never told";
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - gone).count();
        std::printf("told after %lld ms\n", static_cast<long long>(took));
        EXPECT_LT(took, 15000);
        EXPECT_FALSE(host.connected());
        EXPECT_TRUE(host.connectionLost());
        // Told once.
        pumpUntil(host, [] { return false; }, 1000);
        // One more second of pumping before this check gives a second notice the chance to show
        // up.
        EXPECT_EQ(lost, 1);
        server.stop();
        host.stop();
        std::error_code ec;
        // The error_code form of remove_all does not throw if the folder cannot be removed.
        std::filesystem::remove_all(data, ec);
    }
}
