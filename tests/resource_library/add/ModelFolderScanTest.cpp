/*
 * Tests scanModelFolder on small trees written into temporary folders, using one-byte files. Each
 * case writes its files, scans the tree and checks found(), the chosen material file and its
 * folder, and folderOf lookups. Cases cover a mesh and a script in different folders, several
 * scripts, missing parts, and directory links, which must be recorded as plain files and never
 * entered.
 */
#include "resource_library/add/ModelFolderScan.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Creates the parent folders first, so nested paths such as "x/y/s.material" can be written.
void put(const std::string& path)
{
    fs::create_directories(fs::path(path).parent_path());
    writeWholeFile(path, "x");
}

// material is "" wherever found is false. materialFolder is a suffix added to the temporary
// folder's path, and "" means the top folder.
struct ScanCase {
    const char* name;
    std::vector<const char*> files;  // relative paths written
    bool found;
    const char* material;            // expected script file, relative folder
    const char* materialFolder;
};

}  // namespace

TEST(ModelFolderScan, FindsMeshAndLastScriptAnywhereBelow)
{
    const ScanCase cases[] = {
        {"mesh in a sub-folder, script on top", {"sub/chair.mesh", "chair.material", "wood.jpg"}, true, "chair.material", ""},
        {"two scripts: the last one listed", {"chair.mesh", "a.material", "b.material"}, true, "b.material", ""},
        {"script deeper than the mesh", {"chair.mesh", "x/y/s.material"}, true, "s.material", "/x/y"},
        {"no script", {"chair.mesh", "wood.jpg"}, false, "", ""},
        {"no mesh", {"chair.material"}, false, "", ""},
        {"empty folder", {}, false, "", ""},
    };
    for (const ScanCase& c : cases) {
        TempFolder folder;
        for (const char* f : c.files)
            put(folder.file(f));
        const ModelFolderScan scan = scanModelFolder(folder.path());
        EXPECT_EQ(scan.found(), c.found) << c.name;
        // Compared even when nothing is found, so a failed scan must leave materialFile empty.
        EXPECT_EQ(scan.materialFile, c.material) << c.name;
        if (c.found) {
            EXPECT_EQ(scan.materialFolder, folder.path() + c.materialFolder) << c.name;
            EXPECT_EQ(scan.folderOf("chair.mesh").empty(), false) << c.name;
        }
    }
}

TEST(ModelFolderScan, FilesAreRecordedUnderTheirFolder)
{
    TempFolder folder;
    put(folder.file("m.mesh"));
    put(folder.file("m.material"));
    put(folder.file("tex/wood.jpg"));
    const ModelFolderScan scan = scanModelFolder(folder.path());
    ASSERT_TRUE(scan.found());
    // folderOf gives the full path of the folder holding a name, or "" for a name the scan never
    // met.
    EXPECT_EQ(scan.folderOf("wood.jpg"), folder.path() + "/tex");
    EXPECT_EQ(scan.folderOf("m.mesh"), folder.path());
    EXPECT_EQ(scan.folderOf("missing.jpg"), "");
}

TEST(ModelFolderScan, LinksAreNotFollowedSoALoopEnds)
{
    TempFolder folder;
    put(folder.file("m.mesh"));
    put(folder.file("sub/m.material"));
    // "loop" points back to the top folder and "again" points to sub. Following either would make
    // the walk repeat or run without end.
    fs::create_directory_symlink(folder.path(), folder.file("sub/loop"));
    fs::create_directory_symlink(folder.file("sub"), folder.file("again"));
    const ModelFolderScan scan = scanModelFolder(folder.path());
    ASSERT_TRUE(scan.found());
    // Two real folders; the links stand as files of the folders holding them.
    EXPECT_EQ(scan.folderFiles.size(), 2u);
    EXPECT_EQ(scan.folderOf("loop"), folder.path() + "/sub");
    EXPECT_EQ(scan.folderOf("again"), folder.path());
}
