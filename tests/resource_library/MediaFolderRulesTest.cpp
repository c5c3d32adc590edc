// The shipped folder table and the package rules agree: packages may fill
// every resource-content folder and none of the library's own places.
#include "folders/folderMag.h"
#include "resource_library/LibraryFolders.h"

#include <gtest/gtest.h>

TEST(MediaFolderRules, ContentFoldersOnly)
{
    folderMag::Instance().Init(NESTIVA_MEDIA_DIR, "folderMag.dat");
    for (const char* type : {"mesh", "pic", "smallpic", "2dfile", "resourcexml", "renderdesc", "script", "res",
                             "texture", "scene"}) {
        const int id = LibraryFolders::resourceType(type);
        EXPECT_TRUE(LibraryFolders::isContentFolder(id)) << type << " " << id;
    }
    for (const char* type : {"resourceMag", "folderRelation", "compressResource", "url", "Lightmap"})
        EXPECT_FALSE(LibraryFolders::isContentFolder(LibraryFolders::resourceType(type))) << type;
    EXPECT_FALSE(LibraryFolders::isContentFolder(0));
    EXPECT_FALSE(LibraryFolders::isContentFolder(999));
    // The package's fallbacks (a resource's kind, 6 for a description) are content folders.
    for (int id = 1; id <= 6; ++id)
        EXPECT_TRUE(LibraryFolders::isContentFolder(id)) << id;
}
