// The folder tree reads and writes relation.txt exactly, refuses what it
// cannot store, and never replaces a file it could not read whole.
#include "LibraryFixture.h"

#include "resource_library/FolderRelation.h"

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

using namespace testlib;

namespace {

std::vector<std::string> names(const std::vector<RelationTreeNode*>& nodes)
{
    std::vector<std::string> out;
    for (auto* n : nodes)
        out.push_back(n->node().name);
    return out;
}

class FolderRelationTest : public LibraryFixture {};

}  // namespace

TEST_F(FolderRelationTest, LoadsAndSavesInNormalForm)
{
    struct Case {
        const char* text;
        bool ok;
        const char* saved;  // what the tree holds, in file form
    } cases[] = {
        {"", true, ""},
        {"<0(3 Sofas)<1(3 abc)><1(3 def)>><0(25000 Hidden)>", true, "<0(3 Sofas)<1(3 abc)><1(3 def)>>"},
        {"<0(3 Living room)>", true, "<0(3 Living room)>"},
        {"<1(5 a)><0(5 F)>", true, "<0(5 F)><1(5 a)>"},
        {"  <0(3  spaced)>  ", true, "<0(3 spaced)>"},
        {"<0(3 A)>\n<0(4 B)>", false, "<0(3 A)>"},
        {"<0(3 Sofas)<1(3 abc)>", false, "<0(3 Sofas)<1(3 abc)>>"},
        {"<0(3 Sofas", false, ""},
        {"<0(x Sofas)>", false, ""},
        {"<0(3 A)>>", false, "<0(3 A)>"},
        {"<0(99999999999 A)>", false, ""},
    };
    for (const auto& c : cases) {
        writeFile("lib/relation.txt", c.text);
        FolderRelation tree;
        EXPECT_EQ(tree.load(""), c.ok) << c.text;
        EXPECT_EQ(tree.serialize(), c.saved) << c.text;
        EXPECT_EQ(tree.lastError().empty(), c.ok) << c.text;
    }
}

TEST_F(FolderRelationTest, NameLimitIs299Bytes)
{
    for (std::size_t len : {299u, 300u}) {
        writeFile("lib/relation.txt", "<1(3 " + std::string(len, 'n') + ")>");
        FolderRelation tree;
        EXPECT_EQ(tree.load(""), len == 299) << len;
    }
}

TEST_F(FolderRelationTest, BrokenFileKeepsWhatWasReadAndIsNeverOverwritten)
{
    const std::string broken = "<0(3 Sofas)<1(3 abc)><0(4 Tables)";
    writeFile("lib/relation.txt", broken);
    FolderRelation tree;
    EXPECT_FALSE(tree.load(""));
    ASSERT_NE(tree.findFolder(4), nullptr);
    EXPECT_NE(tree.findResource("abc"), nullptr);
    EXPECT_FALSE(tree.addResourceToFolder("new", 3)) << "the save is refused";
    EXPECT_FALSE(tree.save());
    EXPECT_EQ(readFile("lib/relation.txt"), broken);
}

TEST_F(FolderRelationTest, MissingFileGivesNoRootAndFilesNothing)
{
    std::remove("lib/relation.txt");
    FolderRelation tree;
    EXPECT_FALSE(tree.load(""));
    EXPECT_EQ(tree.root(), nullptr);
    EXPECT_FALSE(tree.addResourceToFolder("a", 3));
    EXPECT_FALSE(tree.save());
}

// A folder or a FIFO (which must not block) where relation.txt belongs is
// refused and never written over; an empty file is a tree with its root only.
TEST_F(FolderRelationTest, FolderFifoAndEmptyFile)
{
    for (const char* what : {"folder", "fifo"}) {
        std::remove("lib/relation.txt");
        if (std::string(what) == "folder")
            ASSERT_EQ(::mkdir("lib/relation.txt", 0700), 0);
        else
            ASSERT_EQ(::mkfifo("lib/relation.txt", 0600), 0);
        const auto before = snapshot(".");
        FolderRelation tree;
        EXPECT_FALSE(tree.load("")) << what;
        EXPECT_FALSE(tree.addResourceToFolder("a", 3)) << what;
        EXPECT_FALSE(tree.save()) << what;
        EXPECT_EQ(snapshot("."), before) << what;
        ::rmdir("lib/relation.txt");
    }
    std::remove("lib/relation.txt");
    writeFile("lib/relation.txt", "");
    FolderRelation tree;
    EXPECT_TRUE(tree.load(""));
    ASSERT_NE(tree.root(), nullptr);
    EXPECT_EQ(tree.findFolder(3), nullptr);
}

TEST_F(FolderRelationTest, AddResourceFilesUnderFolderOrUnfiledAndSaves)
{
    FolderRelation tree;
    ASSERT_TRUE(tree.load(""));
    EXPECT_TRUE(tree.addResourceToFolder("chair", 3));
    EXPECT_FALSE(tree.addResourceToFolder("chair", 4)) << "already filed";
    EXPECT_TRUE(tree.addResourceToFolder("lost", 777));
    EXPECT_EQ(tree.findResource("lost")->node().id, FolderRelation::kUnfiledFolderId);
    EXPECT_EQ(tree.findResource("lost")->parent()->node().id, FolderRelation::kUnfiledFolderId);
    EXPECT_EQ(readFile("lib/relation.txt"),
              "<0(3 Models)<1(3 chair)>><0(4 Pictures)><0(12 Wallpapers)><0(24999 Other)<1(24999 lost)>><0(2 Scenes)>");
    for (const std::string& bad : std::vector<std::string>{"", " lead", "a)b", "line\nbreak", "cr\r", std::string(300, 'x')})
        EXPECT_FALSE(tree.addResourceToFolder(bad, 3)) << bad;

    writeFile("lib/relation.txt", "<0(3 Models)>");
    FolderRelation bare;
    ASSERT_TRUE(bare.load(""));
    EXPECT_FALSE(bare.addResourceToFolder("x", 777)) << "no folder 24999 either";
}

TEST_F(FolderRelationTest, FindsCategoryAndCollectsLastFolderFirst)
{
    writeFile("lib/relation.txt",
              "<0(5 Top)<1(5 direct)>><0(7 Seven)<0(1200 Sub)<1(1200 deep)>><0(1300 Other)<1(1300 later)>>>"
              "<1(9 loose)>");
    FolderRelation tree;
    ASSERT_TRUE(tree.load(""));
    int category = 0, sub = 0;
    ASSERT_TRUE(tree.findResourceFolder("direct", category, sub));
    EXPECT_EQ(category, 5);
    EXPECT_EQ(sub, -1);
    ASSERT_TRUE(tree.findResourceFolder("deep", category, sub));
    EXPECT_EQ(category, 7);
    EXPECT_EQ(sub, 1200);
    EXPECT_FALSE(tree.findResourceFolder("none", category, sub));
    EXPECT_EQ(names(FolderRelation::collectResourceNodes(tree.root())),
              (std::vector<std::string>{"loose", "later", "deep", "direct"}));

    ASSERT_TRUE(tree.deleteResourceNode(tree.findResource("deep")));
    EXPECT_EQ(tree.findResource("deep"), nullptr);
    EXPECT_FALSE(tree.deleteResourceNode(tree.findFolder(7)));
    EXPECT_FALSE(tree.deleteResourceNode(nullptr));
    EXPECT_EQ(readFile("lib/relation.txt"),
              "<0(5 Top)<1(5 direct)>><0(7 Seven)<0(1200 Sub)><0(1300 Other)<1(1300 later)>>><1(9 loose)>");
}
