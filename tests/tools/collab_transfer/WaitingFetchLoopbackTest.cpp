// A collaborator's model whose resource is missing here: the scene's fetch
// reaches the real server through the program's host and transfer service;
// when the resource has arrived and is registered, the placer runs once and
// no transfer counts as finished (the queue is not involved).
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "collab/FileTransferServiceHolder.h"
#include "collab/ILogInNetService.h"
#include "collab/INetClientHost.h"
#include "collab/ITransferRows.h"
#include "collab/ResourceMagTransferLibrary.h"
#include "folders/folderMag.h"
#include "resource_library/ResourceMag.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestServerAddress.h"
#include "tests/tools/collab_transfer/LoopbackFolders.h"
#include "tools/collab_server/ServerProcess.h"

namespace fs = std::filesystem;
using namespace transferloop;

namespace {

// Paths of the built server and transfer tool under the build directory.
const std::string kServer = std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva_collab_server";
const std::string kTool = std::string(NESTIVA_BINARY_DIR) + "/bin/collab_transfer";

// A transfer list that draws nothing. It counts showList and addTransferRow calls so the test can
// show that the waiting fetch never touched the list.
class NoRows : public collab::ITransferRows {
public:
    void showList() override { ++shown; }
    bool hasRow(const std::string&) const override { return false; }
    void addTransferRow(const std::string&, const std::string&, bool, float) override { ++rows; }
    void setRowProgress(const std::string&, float) override {}
    void setRowLabel(const std::string&, const std::string&) override {}
    void setRowFailed(const std::string&, const std::string&) override {}
    int shown = 0, rows = 0;
};

// Checks done() first, so a condition that already holds returns at once. Otherwise it drains the
// host's handed-over work every 2 ms on this thread and returns false once the deadline has
// passed.
bool runUntil(collab::INetClientHost& host, const std::function<bool()>& done, int seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        host.drainHandedOver();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

} // namespace

TEST(WaitingFetchLoopback, TheFetchedModelIsPlacedOnceAndFinishesNothing)
{
    TempFolder data, work;
    collab_server::ServerProcess server;
    // No --accounts-per-hour here: only two accounts register.
    ASSERT_TRUE(server.start(kServer, {"--address", kTestServerIp, "--data", data.path()}, 10000, true))
        << server.output();
    const fs::path a = fs::path(work.path()) / "a", b = fs::path(work.path()) / "b";
    makeWorkingFolder(a, true);
    makeWorkingFolder(b, false);
    auto run = [](const std::string& args) {
        return std::system(("'" + kTool + "' --register " + args + " >/dev/null 2>&1").c_str());
    };
    // Folder a uploads through the command-line tool; bob's "exists" call registers bob before the
    // in-process login below.
    ASSERT_EQ(run("'" + a.string() + "' alice pw1 upload " + kModel), 0);
    ASSERT_EQ(run("'" + b.string() + "' bob pw2 exists " + kModel), 0);

    // The in-process services work on folder b: the process changes into it, and folderMag is
    // initialised from it.
    ASSERT_EQ(::chdir(b.c_str()), 0);
    folderMag::Instance().Init(b.string(), "folderMag.dat");
    // Every network connection made in this process goes to the test server's address.
    collab::setNetConnectSource([] { return collab::NetConnectSetting::forIp(kTestServerIp); });
    ResourceMag* mag = ResourceMag::Instance();
    collab::ResourceMagTransferLibrary library(mag);
    NoRows rows;
    collab::FileTransferServiceHolder holder(library, rows);
    collab::IFileTransferService& service = holder.service();
    int finished = 0;
    std::vector<std::string> placed;
    // Counts transfer-finished signals; the test expects none.
    service.connectTransferFinished([&] { ++finished; });
    // The placer checks the registry at the moment it is called, so a placement before
    // registration fails the test.
    service.setPlacer([&](const std::string& name) {
        EXPECT_TRUE(mag->registry().hasResource(name)) << "placed only once registered";
        placed.push_back(name);
    });

    collab::INetClientHost& host = collab::getNetClientHost();
    auto login = std::make_shared<collab::ILogInNetService>();
    int result = 0;
    login->connectLogInOk([&] { result = 1; });
    // A failure code of 0 is stored as -9, so result still becomes non-zero and the wait below
    // ends; any failure then fails the check that result is 1.
    login->connectLogInFailed([&](int code) { result = code == 0 ? -9 : code; });
    collab::addNetService(host, login, "");
    collab::addNetService(host, holder.sharedService(), "");
    ASSERT_TRUE(host.start());
    int one = 1;
    ASSERT_TRUE(collab::sendLogIn("bob", *login, "pw2", &one));
    ASSERT_TRUE(runUntil(host, [&] { return result != 0; }, 10));
    ASSERT_EQ(result, 1);

    // What the scene's fetch hook does for a model waiting in the shared scene.
    service.addWaitingFetch(kModel);
    service.requestResource(kModel);
    // Waits up to 60 s for the model to arrive and be placed.
    EXPECT_TRUE(runUntil(host, [&] { return !placed.empty(); }, 60));
    // A little longer: nothing more arrives, nothing finishes.
    runUntil(host, [] { return false; }, 1);
    EXPECT_EQ(placed, std::vector<std::string>{kModel});
    EXPECT_EQ(finished, 0);
    EXPECT_EQ(rows.shown + rows.rows, 0) << "a waiting-model fetch shows no transfer list";
    EXPECT_TRUE(fs::exists(b / "mesh" / kModel));
    // Log out first, then stop the host, then the server.
    collab::sendLogOut(*login);
    host.stop();
    server.stop();
    // Leaves folder b before the temporary folders are removed at the end of scope.
    EXPECT_EQ(::chdir("/"), 0);
}
