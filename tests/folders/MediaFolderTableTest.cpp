// The shipped folder table: every type the program asks for, the fixed ids
// the export packages rely on, and its folders present in the working folder.

#include "folders/folderMag.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace fs = std::filesystem;

TEST(MediaFolderTable, HoldsEveryTypeWithItsFolder)
{
    // A fresh object reads the shipped table, so entries added by other tests through Instance
    // cannot affect it.
    folderMag t;
    testing::internal::CaptureStdout();
    t.Init(NESTIVA_MEDIA_DIR, "folderMag.dat");
    testing::internal::GetCapturedStdout();

    const struct {
        const char* name;
        int id; // 0: any id above 6
    } types[] = {
        {"2dfile", 1},      {"scene", 2},       {"mesh", 3},        {"pic", 4},
        {"smallpic", 5},    {"resourcexml", 6}, {"renderdesc", 0},  {"script", 0},
        {"res", 0},         {"texture", 0},     {"Lightmap", 0},    {"resourceMag", 0},
        {"folderRelation", 0}, {"compressResource", 0},
    };
    // Every id seen, the start page's included, goes into ids; insert reports false on a repeat,
    // catching two types that share an id.
    std::set<int> ids;
    for (const auto& type : types) {
        const std::string folder = t.getFolder(type.name);
        const int id = t.getResourceType(type.name);
        ASSERT_FALSE(folder.empty()) << type.name;
        EXPECT_EQ('/', folder.back()) << type.name;
        EXPECT_NE('/', folder.front()) << type.name << " must be relative";
        EXPECT_TRUE(fs::is_directory(fs::path(NESTIVA_MEDIA_DIR) / folder)) << type.name;
        if (type.id > 0)
            EXPECT_EQ(type.id, id) << type.name;
        else
            EXPECT_GT(id, 6) << type.name;
        EXPECT_TRUE(ids.insert(id).second) << type.name << " shares its id";
        EXPECT_EQ(folder, t.getFolder(id)) << type.name;
    }

    // "url" names a start page file rather than a folder, so it is checked as a regular file and
    // not for a trailing slash.
    const std::string url = t.getFolder("url");
    EXPECT_GT(t.getResourceType("url"), 6);
    EXPECT_TRUE(ids.insert(t.getResourceType("url")).second);
    EXPECT_TRUE(fs::is_regular_file(fs::path(NESTIVA_MEDIA_DIR) / url)) << "start page " << url;
    // getFolderPaths holds one entry per id, so matching its size to the ids seen shows the table
    // has no types beyond those listed plus "url".
    EXPECT_EQ(ids.size(), t.getFolderPaths().size()) << "no other types";
    for (const auto& kv : t.getFolderPaths())
        EXPECT_GT(kv.first, 0);
}
