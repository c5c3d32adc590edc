// The library_add tool: arguments, its output line, and a failure that leaves
// the working folder as it was.
#include "tests/resource_library/LibraryFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;
using namespace testlib;

namespace {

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
        ASSERT_EQ(std::system((std::string(LIBRARY_GEN) + " --model-folder sofa3 " + model_ + " >/dev/null 2>&1").c_str()), 0);
    }
    std::string model_;
};

}  // namespace

TEST_F(LibraryAddTool, BadArgumentsExitTwo)
{
    const std::string mesh = model_ + "/nestiva_sofa3.mesh";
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
    const std::string model = out.substr(7, out.size() - 8);
    EXPECT_EQ(model.substr(model.size() - 5), ".mesh");
    ASSERT_EQ(runTool(root_ + " picture " + model_ + "/nestiva_sofa3_fabric.jpg 12", &out), 0);
    const std::string picture = out.substr(7, out.size() - 8);

    auto mag = openLibrary();
    EXPECT_TRUE(mag->isFiledAndKnown(model));
    EXPECT_TRUE(mag->isFiledAndKnown(picture));
    EXPECT_EQ(mag->resourceCaption(model), "测试凳子");
    EXPECT_EQ(mag->resourceCaption(picture), "pic");
    std::string dump;
    EXPECT_EQ(std::system((std::string(LIBRARY_DUMP) + " " + root_ + " >" + root_ + "-dump 2>&1").c_str()), 0);
    workFolders_.push_back(root_ + "-dump");
    dump = readFile(root_ + "-dump");
    EXPECT_NE(dump.find(model), std::string::npos) << dump;
    EXPECT_NE(dump.find("测试凳子\tthumb"), std::string::npos) << dump;
}

TEST_F(LibraryAddTool, AFailureExitsOneAndChangesNothing)
{
    fs::remove(model_ + "/nestiva_sofa3_legs.jpg");
    const auto before = snapshot(root_);
    std::string out, err;
    EXPECT_EQ(runTool(root_ + " model " + model_ + "/nestiva_sofa3.mesh - 3", &out, &err), 1);
    EXPECT_EQ(out, "");
    EXPECT_NE(err.find("资源不完整，导入资源失败！"), std::string::npos) << err;
    EXPECT_EQ(snapshot(root_), before);

    // A folder without script, and a working folder that is none.
    fs::remove(model_ + "/nestiva_sofa3.material");
    EXPECT_EQ(runTool(root_ + " model " + model_ + "/nestiva_sofa3.mesh - 3", &out, &err), 1);
    EXPECT_NE(err.find("模型文件夹缺失必要资源！"), std::string::npos) << err;
    EXPECT_EQ(runTool(root_ + "/nothing picture " + model_ + "/nestiva_sofa3_fabric.jpg 12"), 1);
    EXPECT_EQ(snapshot(root_), before);
}
