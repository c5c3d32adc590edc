// Working folders exchange a library model and a sample scene through the
// loopback server with collab_transfer: the files arrive byte-identical and
// registered; the server keeps records with their owners; two clients upload
// at once; ten clients fetch at once.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TempFolder.h"
#include "tests/tools/collab_transfer/LoopbackFolders.h"
#include "tests/support/TestServerAddress.h"
#include "tools/collab_server/ServerProcess.h"

namespace fs = std::filesystem;
using namespace transferloop;

namespace {

// Paths of the built server, transfer tool and pack tool under the build directory.
const std::string kServer = std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva_collab_server";
const std::string kTool = std::string(NESTIVA_BINARY_DIR) + "/bin/collab_transfer";
const std::string kPackTool = std::string(NESTIVA_BINARY_DIR) + "/bin/nvsx_pack";
// A sample scene that places kModel, as an export package.
const std::string kSceneFixture = std::string(NESTIVA_TEST_DATA) + "/collab/stool_room.nvsx";
// The scene's resource name, as passed to upload and download and as it appears in listings.
const char* const kScene = "stool_room.xml";

// A status of -1 means the tool could not be started or did not exit normally.
struct ToolRun {
    int status = -1;
    std::string out;
};

// Puts each argument in single quotes, drops standard error, reads all of standard output and
// keeps the exit code. For example, {"list"} runs "<tool> 'list' 2>/dev/null".
ToolRun tool(const std::vector<std::string>& args)
{
    std::string cmd = kTool;
    for (const auto& a : args)
        cmd += " '" + a + "'";
    cmd += " 2>/dev/null";
    ToolRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    char buf[4096];
    std::size_t n;
    // Reads until fread returns 0, so the whole output is kept before pclose waits for the tool to
    // end.
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// Matches whole lines only. The leading "\n" lets the first line match, and the trailing "\n"
// keeps "resources: 1" from matching "resources: 12"; a last line with no newline never matches.
bool hasLine(const std::string& out, const std::string& line)
{
    return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
}

// Each test gets an empty server data folder and two working folders: "a", which has kModel in its
// library, and "b", which does not.
class TransferLoopback : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every client registers from one address: more accounts than the
        // server's default per address and hour.
        ASSERT_TRUE(server.start(kServer, {"--address", kTestServerIp, "--data", data.path(), "--accounts-per-hour", "100"},
                                 10000, true))
            << server.output();
        makeWorkingFolder(fs::path(work.path()) / "a", true);
        makeWorkingFolder(fs::path(work.path()) / "b", false);
    }
    // Stopping the server after each test lets the next SetUp start its own server on the same
    // address with empty data.
    void TearDown() override { server.stop(); }

    // Full path of a named folder under the work folder, as a string for the tool's arguments.
    std::string folder(const char* name) { return (fs::path(work.path()) / name).string(); }

    TempFolder data, work;
    collab_server::ServerProcess server;
};

} // namespace

TEST_F(TransferLoopback, AModelGoesUpFromOneFolderAndDownIntoAnother)
{
    // Nothing has been uploaded yet, so b's download ends with status 1 and prints the failure
    // line.
    ToolRun r = tool({"--register", folder("b"), "bob", "pw2", "download", kModel});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(hasLine(r.out, std::string("download ") + kModel + " failed: 下载失败")) << r.out;

    // --register is passed on an account's first use in a test; later calls for that account leave
    // it out.
    r = tool({"--register", folder("a"), "alice", "pw1", "upload", kModel});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(hasLine(r.out, std::string("progress ") + kModel + " 100.0")) << r.out;
    EXPECT_TRUE(hasLine(r.out, std::string("upload ") + kModel + " done")) << r.out;
    EXPECT_FALSE(fs::exists(fs::path(folder("a")) / "package/nestiva_sofa1.nvsx")) << "sent: no file of it stays";

    // bob is already registered, so this call and the next ones omit --register.
    r = tool({folder("b"), "bob", "pw2", "exists", kModel});
    EXPECT_TRUE(hasLine(r.out, std::string("exists ") + kModel + " 1")) << r.out;
    r = tool({folder("b"), "bob", "pw2", "list"});
    EXPECT_TRUE(hasLine(r.out, "resources: 1")) << r.out;
    // A listing row is the name, a number and the name again, separated by tabs; the model's row
    // shows 3, while the scene's row in the next test shows 2.
    EXPECT_TRUE(hasLine(r.out, std::string(kModel) + "\t3\t" + kModel)) << r.out;

    r = tool({folder("b"), "bob", "pw2", "download", kModel});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(hasLine(r.out, std::string("download ") + kModel + " done")) << r.out;
    // Each of the model's files in b must match the uploader's copy byte for byte.
    for (const char* f : {"mesh/nestiva_sofa1.mesh", "res/nestiva_sofa1.material", "texture/nestiva_sofa1_fabric.jpg",
                          "resourcexml/nestiva_sofa1_desc.xml"})
        EXPECT_TRUE(text(fs::path(folder("b")) / f) == text(fs::path(folder("a")) / f)) << f;
    EXPECT_NE(text(fs::path(folder("b")) / "library/resourceMag.txt").find(kModel), std::string::npos);
    EXPECT_NE(text(fs::path(folder("b")) / "library/relation.txt").find(kModel), std::string::npos);

    // The package is on the server once; a second upload is not wanted.
    r = tool({folder("a"), "alice", "pw1", "upload", kModel});
    // Only the exit status is checked: uploading a package the server already has still ends with
    // 0.
    EXPECT_EQ(r.status, 0) << r.out;
}

TEST_F(TransferLoopback, ASceneGoesUpWithItsModelAndComesDownWhole)
{
    // A third folder holds the scene and its model, read from the fixture.
    makeWorkingFolder(fs::path(work.path()) / "s", false);
    // The pack tool unpacks the fixture into folder s. Its output is thrown away and only its exit
    // status must be 0.
    ASSERT_EQ(std::system((kPackTool + " import '" + kSceneFixture + "' '" + folder("s") + "' >/dev/null 2>&1").c_str()),
              0);
    ToolRun r = tool({"--register", folder("s"), "carol", "pw3", "upload", kScene});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(hasLine(r.out, std::string("upload ") + kScene + " done")) << r.out;
    EXPECT_FALSE(fs::exists(fs::path(folder("s")) / "package/stool_room.nvsx"));
    EXPECT_FALSE(fs::exists(fs::path(folder("s")) / "package/nestiva_sofa1.nvsx"));
    // The scene's own package only refers to the model, which has its own.
    const std::string listing = fs::path(work.path()) / "stored.txt";
    // The listing of the package stored in the server's data folder goes to a file, so text() can
    // read it.
    ASSERT_EQ(std::system((kPackTool + " list '" + data.path() + "/packages/stool_room.nvsx' > '" + listing + "'").c_str()), 0);
    EXPECT_TRUE(hasLine(text(listing), std::string(kModel) + " -2 0")) << text(listing);
    // The model's material is not in the scene's package; it travels in the model's own package.
    EXPECT_EQ(text(listing).find("nestiva_sofa1.material"), std::string::npos) << text(listing);

    r = tool({folder("s"), "carol", "pw3", "list"});
    // Two resources on the server: the scene and the model that was uploaded with it.
    EXPECT_TRUE(hasLine(r.out, "resources: 2")) << r.out;
    EXPECT_TRUE(hasLine(r.out, std::string(kScene) + "\t2\t" + kScene)) << r.out;
    // In b, which lacks the model, property reports code=0; in s, which imported it, code=1. The
    // caption is the same in both.
    r = tool({"--register", folder("b"), "bob", "pw2", "property", kModel});
    EXPECT_TRUE(hasLine(r.out, std::string("property ") + kModel + " code=0 caption=单人沙发")) << r.out;
    r = tool({folder("s"), "carol", "pw3", "property", kModel});
    EXPECT_TRUE(hasLine(r.out, std::string("property ") + kModel + " code=1 caption=单人沙发")) << r.out;

    // The scene comes down with the model it places; both registered.
    r = tool({folder("b"), "bob", "pw2", "download", kScene});
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_TRUE(hasLine(r.out, std::string("download ") + kScene + " done")) << r.out;
    for (const char* f : {"scene/stool_room.xml", "resourcexml/stool_room_desc.xml", "smallpic/stool_room_thumb.jpeg",
                          "mesh/nestiva_sofa1.mesh", "res/nestiva_sofa1.material", "texture/nestiva_sofa1_fabric.jpg",
                          "resourcexml/nestiva_sofa1_desc.xml"}) {
        // s's copy must not be empty, so the comparison below cannot pass just because both reads
        // come back empty.
        EXPECT_FALSE(text(fs::path(folder("s")) / f).empty()) << f;
        EXPECT_TRUE(text(fs::path(folder("b")) / f) == text(fs::path(folder("s")) / f)) << f;
    }
    const std::string registry = text(fs::path(folder("b")) / "library/resourceMag.txt");
    EXPECT_NE(registry.find(kScene), std::string::npos);
    EXPECT_NE(registry.find(kModel), std::string::npos);
    const std::string relation = text(fs::path(folder("b")) / "library/relation.txt");
    // The relation entry for the scene is matched as literal text.
    EXPECT_NE(relation.find("<1(11001 stool_room.xml)>"), std::string::npos) << relation;
    EXPECT_NE(relation.find(kModel), std::string::npos) << relation;
    for (const char* package : {"package/stool_room.nvsx", "package/nestiva_sofa1.nvsx"})
        EXPECT_FALSE(fs::exists(fs::path(folder("b")) / package)) << package << ": read, then no file of it stays";
}

TEST_F(TransferLoopback, TwoClientsUploadAtOnce)
{
    makeWorkingFolder(fs::path(work.path()) / "s", false);
    ASSERT_EQ(std::system((kPackTool + " import '" + kSceneFixture + "' '" + folder("s") + "' >/dev/null 2>&1").c_str()),
              0);
    // Two accounts upload different resources from different folders at the same time;
    // nestiva_bed.mesh comes from folder a's library.
    auto first = std::async(std::launch::async,
                            [this] { return tool({"--register", folder("a"), "alice", "pw1", "upload", "nestiva_bed.mesh"}); });
    auto second = std::async(std::launch::async,
                             [this] { return tool({"--register", folder("s"), "carol", "pw3", "upload", kScene}); });
    ToolRun a = first.get(), s = second.get();
    EXPECT_EQ(a.status, 0) << a.out;
    EXPECT_EQ(s.status, 0) << s.out;
    ToolRun r = tool({folder("a"), "alice", "pw1", "list"});
    // Three resources: the bed, the scene and the model the scene brought.
    EXPECT_TRUE(hasLine(r.out, "resources: 3")) << r.out;
    const fs::path staging = fs::path(data.path()) / "packages/.staging";
    // The staging folder may be missing or empty, but no client may leave anything in it.
    EXPECT_TRUE(!fs::exists(staging) || fs::is_empty(staging)) << "staging folders go with their clients";
    // A third account confirms, through the server, that the bed arrived.
    r = tool({"--register", folder("b"), "bob", "pw2", "exists", "nestiva_bed.mesh"});
    EXPECT_TRUE(hasLine(r.out, "exists nestiva_bed.mesh 1")) << r.out;
}

TEST_F(TransferLoopback, TenClientsFetchAtOnce)
{
    // One upload first, so all ten clients fetch the same package.
    ASSERT_EQ(tool({"--register", folder("a"), "alice", "pw1", "upload", kModel}).status, 0);
    std::vector<std::future<ToolRun>> runs;
    for (int i = 0; i < 10; ++i)
        makeWorkingFolder(fs::path(work.path()) / ("c" + std::to_string(i)), false);
    // The starts are spread a little: the server keeps at most 16 connections
    // from one address that have not logged in yet (two per client); the
    // fetches themselves overlap.
    for (int i = 0; i < 10; ++i) {
        std::string name = "c" + std::to_string(i);
        // 120 ms between starts: the tenth client starts about 1.08 s after the first, while
        // earlier fetches are still running.
        if (i)
            std::this_thread::sleep_for(std::chrono::milliseconds(120));
        // name and i are copied into the lambda because it runs on its own thread while the loop
        // moves on.
        runs.push_back(std::async(std::launch::async, [this, name, i] {
            return tool({"--register", folder(name.c_str()), "user" + std::to_string(i), "pw", "download", kModel});
        }));
    }
    for (int i = 0; i < 10; ++i) {
        // get() waits for each client in the order they were started.
        ToolRun r = runs[static_cast<std::size_t>(i)].get();
        EXPECT_EQ(r.status, 0) << r.out;
        EXPECT_TRUE(text(fs::path(folder(("c" + std::to_string(i)).c_str())) / "mesh/nestiva_sofa1.mesh") ==
                    text(fs::path(folder("a")) / "mesh/nestiva_sofa1.mesh"))
            << "client " << i;
    }
}

TEST_F(TransferLoopback, BadArgumentsAndUnknownResources)
{
    // A missing resource name, the unknown command "fly" and a missing command each give status 2.
    EXPECT_EQ(tool({folder("a"), "alice", "pw1", "upload"}).status, 2);
    EXPECT_EQ(tool({folder("a"), "alice", "pw1", "fly", "x"}).status, 2);
    EXPECT_EQ(tool({folder("a"), "alice"}).status, 2);
    // Well-formed arguments naming an unknown resource give status 1, not 2.
    ToolRun r = tool({"--register", folder("a"), "alice", "pw1", "upload", "no_such.mesh"});
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(hasLine(r.out, "upload no_such.mesh failed: no such resource in this library")) << r.out;
    r = tool({folder("a"), "alice", "pw1", "property", "no_such.mesh"});
    // Property of an unknown resource prints code=-1 and an empty caption.
    EXPECT_TRUE(hasLine(r.out, "property no_such.mesh code=-1 caption=")) << r.out;
    // A wrong password gives status 1.
    EXPECT_EQ(tool({folder("a"), "alice", "wrong", "list"}).status, 1);
}
