#pragma once
// A fresh working folder with a folder table and empty library files; the
// process works inside it for the test's length.
#include "resource_library/ResourceMag.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace testlib {

// Folder ids of the test folder table.
enum Folder {
    Plan = 1, Scene = 2, Mesh = 3, Pic = 4, SmallPic = 5, Desc = 6, RenderDesc = 7, Script = 8,
    Res = 9, Texture = 10, RegistryFolder = 11, RelationFolder = 12, Packages = 13, Url = 14
};

std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);
// Every file below a folder with its content (staging folders included).
std::map<std::string, std::string> snapshot(const std::string& folder);

// Runs `work(0)` to `work(count - 1)` in child processes at once, each ending
// with what it returns (or where it calls _exit itself); their exit codes in
// order, -1 for one that did not exit.
std::vector<int> exitCodesOf(int count, const std::function<int(int)>& work);

// The library's log lines (channel "Library") while it lives, one a line.
class LibraryLog {
public:
    LibraryLog();
    ~LibraryLog();
    LibraryLog(const LibraryLog&) = delete;
    LibraryLog& operator=(const LibraryLog&) = delete;
    std::string text() const;

private:
    class Listener;
    std::shared_ptr<Listener> listener_;
};

class LibraryFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A fresh working folder (made current) holding the folder table, an
    // empty registry and the given relation.txt.
    void makeWorkingFolder(const std::string& relation);
    std::unique_ptr<ResourceMag> openLibrary();

    // Description writers; each returns the description file name.
    std::string addPicture(const std::string& name, int objectType, const std::string& ext = "jpg");
    std::string addModel(const std::string& name, int objectType,
                         const std::vector<std::pair<std::string, std::vector<std::string>>>& materials);
    std::string addScene(const std::string& name, const std::vector<std::string>& models);

    std::string root_;
    std::string oldCwd_;
    std::vector<std::string> messages_;
    std::vector<std::string> workFolders_;
};

}  // namespace testlib
