// The library_add tool: arguments, its output line, a failure that leaves
// the working folder as it was, and adds killed half-way.
#include "tests/resource_library/LibraryFixture.h"
#include "tests/support/TempFolder.h"

#include "platform/win/TempFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

// Passed to posix_spawn below so that each killed child gets the test's own environment.
extern char** environ;

namespace fs = std::filesystem;
using namespace testlib;

namespace {

// Runs the library_add tool through the shell with args joined unquoted, so the shell splits them
// into words. Stdout is read through the pipe, and stderr goes to a file in a temporary folder
// that lasts for this call only. Returns the tool's exit code, or -1 when popen fails or the tool
// did not exit normally, for example when it was killed by a signal.
int runTool(const std::string& args, std::string* out = nullptr, std::string* err = nullptr)
{
    TempFolder logs;
    const std::string command = std::string(LIBRARY_ADD) + " " + args + " 2>" + logs.file("err");
    std::FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return -1;
    char buffer[4096];
    std::size_t n;
    std::string text;
    // Reads up to end of file before pclose, so the whole output is kept even when it is longer
    // than one 4096-byte buffer.
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        text.append(buffer, n);
    const int status = ::pclose(p);
    if (out)
        *out = text;
    if (err)
        *err = readWholeFile(logs.file("err"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class LibraryAddTool : public LibraryFixture {
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        model_ = root_ + "-model";
        workFolders_.push_back(model_);
        // Generates the sofa3 model folder beside root_, with "-model" appended, and puts it on
        // workFolders_ before generating. An ASSERT failing here ends SetUp only.
        ASSERT_EQ(std::system((std::string(LIBRARY_GEN) + " --model-folder sofa3 " + model_ + " >/dev/null 2>&1").c_str()), 0);
    }
    std::string model_;
};

}  // namespace

TEST_F(LibraryAddTool, BadArgumentsExitTwo)
{
    const std::string mesh = model_ + "/nestiva_sofa3.mesh";
    // The cases, in order: no arguments, the folder alone, a "-" preview with no count, the count
    // "3x", a word after the name, a picture with no count, and the kind "photo".
    const std::string cases[] = {
        "",
        root_,
        root_ + " model " + mesh + " - ",
        root_ + " model " + mesh + " - 3x",
        root_ + " model " + mesh + " - 3 name extra",
        root_ + " picture " + mesh,
        root_ + " photo " + mesh + " 3",
    };
    for (const std::string& args : cases) {
        // A snapshot is taken per case, so each rejected call must leave the folder exactly as it
        // found it, not only the first one.
        const auto before = snapshot(root_);
        EXPECT_EQ(runTool(args), 2) << args;
        EXPECT_EQ(snapshot(root_), before) << args;
    }
}

TEST_F(LibraryAddTool, AddsAModelAndAPictureThatTheLibraryListsAfterwards)
{
    std::string out;
    ASSERT_EQ(runTool(root_ + " model " + model_ + "/nestiva_sofa3.mesh " + model_ +
                          "/nestiva_sofa3_preview.jpeg 3 测试凳子", &out), 0);
    ASSERT_EQ(out.substr(0, 7), "added: ");
    // The output is "added: <name>" plus one final character. For "added: x.mesh\n" (14
    // characters), substr(7, 6) gives "x.mesh".
    const std::string model = out.substr(7, out.size() - 8);
    EXPECT_EQ(model.substr(model.size() - 5), ".mesh");
    ASSERT_EQ(runTool(root_ + " picture " + model_ + "/nestiva_sofa3_fabric.jpg 12", &out), 0);
    const std::string picture = out.substr(7, out.size() - 8);

    auto mag = openLibrary();
    EXPECT_TRUE(mag->isFiledAndKnown(model));
    EXPECT_TRUE(mag->isFiledAndKnown(picture));
    EXPECT_EQ(mag->resourceCaption(model), "测试凳子");
    // The picture was added with no caption argument, and the library reports "pic" for it.
    EXPECT_EQ(mag->resourceCaption(picture), "pic");
    std::string dump;
    // The dump goes to a sibling file, which is also put on workFolders_.
    EXPECT_EQ(std::system((std::string(LIBRARY_DUMP) + " " + root_ + " >" + root_ + "-dump 2>&1").c_str()), 0);
    workFolders_.push_back(root_ + "-dump");
    dump = readFile(root_ + "-dump");
    EXPECT_NE(dump.find(model), std::string::npos) << dump;
    EXPECT_NE(dump.find("测试凳子\tthumb"), std::string::npos) << dump;
}

TEST_F(LibraryAddTool, AFailureExitsOneAndChangesNothing)
{
    // Without the legs texture the model folder is incomplete, and the tool must print the "资源不完整"
    // error.
    fs::remove(model_ + "/nestiva_sofa3_legs.jpg");
    const auto before = snapshot(root_);
    std::string out, err;
    EXPECT_EQ(runTool(root_ + " model " + model_ + "/nestiva_sofa3.mesh - 3", &out, &err), 1);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("资源不完整，导入资源失败！"), std::string::npos) << err;
    EXPECT_EQ(snapshot(root_), before);

    // A folder without script, and a working folder that is none.
    fs::remove(model_ + "/nestiva_sofa3.material");
    // With its .material file removed as well, the folder has no script, which gives a different
    // message.
    EXPECT_EQ(runTool(root_ + " model " + model_ + "/nestiva_sofa3.mesh - 3", &out, &err), 1);
    EXPECT_NE(err.find("模型文件夹缺失必要资源！"), std::string::npos) << err;
    // root_ + "/nothing" is not a working folder, so the add fails there too.
    EXPECT_EQ(runTool(root_ + "/nothing picture " + model_ + "/nestiva_sofa3_fabric.jpg 12"), 1);
    // Still compared with the snapshot taken before the first failure, so none of the three
    // failing calls may change anything.
    EXPECT_EQ(snapshot(root_), before);
}

// Adds killed at random moments (SIGKILL, no clean-up of their own), then one
// whole add: nothing half-made is left. Every file the adds brought is named
// by the registry (or is the thumbnail of a registered resource); no
// temporary file and no add's record remains; the library's own files read.
TEST_F(LibraryAddTool, AddsKilledAtRandomMomentsLeaveNothingOnceTheNextAddRan)
{
    const auto before = snapshot(root_);
    const std::string mesh = model_ + "/nestiva_sofa3.mesh";
    const std::string preview = model_ + "/nestiva_sofa3_preview.jpeg";
    // The kills spread over the time one whole add takes here and now (the
    // deterministic stops are LibraryAdd.TheNextAddClearsExactlyWhatAKilledAddLeft).
    const auto start = std::chrono::steady_clock::now();
    std::string out, err;
    // This timed add also succeeds and stays in the library, so its files are among those checked
    // at the end.
    ASSERT_EQ(runTool(root_ + " model " + mesh + " " + preview + " 3", &out, &err), 0) << err;
    const auto whole = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
    // The fixed seed 39 repeats the same delay sequence for a given measured duration.
    std::mt19937 random(39);
    // The range is inclusive from 0 to the measured milliseconds. If the add took under 1 ms,
    // every kill comes at once.
    std::uniform_int_distribution<long> delayMs(0, static_cast<long>(whole.count()));
    int killed = 0;
    for (int i = 0; i < 12; ++i) {
        // Spawned directly rather than through popen's shell, so child is the tool's own pid and
        // SIGKILL reaches the tool itself.
        const char* argv[] = {LIBRARY_ADD, root_.c_str(), "model", mesh.c_str(), preview.c_str(), "3", nullptr};
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, LIBRARY_ADD, &quiet, nullptr, const_cast<char**>(argv), environ), 0);
        posix_spawn_file_actions_destroy(&quiet);
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        // A child that finished before the kill exits normally and is not counted. At least one of
        // the 12 must have been killed.
        killed += WIFSIGNALED(status);
    }
    EXPECT_GT(killed, 0);

    // One whole add after the kills must clear whatever the killed adds left behind.
    ASSERT_EQ(runTool(root_ + " model " + mesh + " " + preview + " 3", &out, &err), 0) << err;

    auto mag = openLibrary();
    std::string descriptions;
    // Every description file is joined into one string, so a thumbnail is accepted when any
    // description mentions its name.
    for (const auto& [name, desc] : mag->registry().descFiles())
        descriptions += readFile("desc/" + desc);
    for (const auto& [path, content] : snapshot(root_)) {
        // No path may keep the temporary-file prefix or an add's ".nestiva-add." record.
        EXPECT_EQ(path.find(win::kTempPrefix), std::string::npos) << path << "\n" << err;
        EXPECT_EQ(path.find(".nestiva-add."), std::string::npos) << path << "\n" << err;
        // Files present before the kills, and entries the snapshot marks "<dir>", are skipped.
        if (before.count(path) || content == "<dir>")
            continue;
        const std::string name = fs::path(path).filename().string();
        const bool named = mag->registry().hasResource(name) ||
                           (path.find("/thumbs/") != std::string::npos && descriptions.find(name) != std::string::npos);
        // Apart from registered names and thumbnails, only the library's own resourceMag.txt and
        // relation.txt may be new or changed.
        EXPECT_TRUE(named || name == "resourceMag.txt" || name == "relation.txt") << path << "\n" << err;
    }
}
