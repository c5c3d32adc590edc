// The folder tree reads and writes relation.txt exactly, refuses what it
// cannot store, and never replaces a file it could not read whole.
#include "LibraryFixture.h"

#include "resource_library/FolderRelation.h"
#include "resource_library/MergedSave.h"
#include "resource_library/ResourceRegistry.h"

#include <cstdio>
#include <functional>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testlib;

namespace {

// Flattens nodes to their names so a traversal order can be compared as one vector.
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
    // A failing load keeps what it parsed before the fault. The newline case keeps folder A, and
    // the unclosed Sofas folder comes out closed. Leading and trailing blanks are dropped and
    // doubled spaces collapse. Resources are written after the folders. Folder 25000 does not
    // survive serialize. lastError is empty exactly when load succeeds.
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
    // Both sides of the boundary: 299 bytes load and 300 fail.
    for (std::size_t len : {299u, 300u}) {
        writeFile("lib/relation.txt", "<1(3 " + std::string(len, 'n') + ")>");
        FolderRelation tree;
        EXPECT_EQ(tree.load(""), len == 299) << len;
    }
}

TEST_F(FolderRelationTest, BrokenFileKeepsWhatWasReadAndIsNeverOverwritten)
{
    const std::string broken = "<0(3 Sofas)<1(3 abc)><0(4 Tables)";
    // The Sofas folder is never closed and the Tables folder is cut off.
    writeFile("lib/relation.txt", broken);
    FolderRelation tree;
    EXPECT_FALSE(tree.load(""));
    // What was parsed before the break stays usable for lookups, including the partial folder 4.
    ASSERT_NE(tree.findFolder(4), nullptr);
    EXPECT_NE(tree.findResource("abc"), nullptr);
    // After a failed load, a change that would save is refused and save itself fails. The file
    // therefore keeps its broken bytes instead of being replaced by the partial tree.
    EXPECT_FALSE(tree.addResourceToFolder("new", 3)) << "the save is refused";
    EXPECT_FALSE(tree.save());
    EXPECT_EQ(readFile("lib/relation.txt"), broken);
}

TEST_F(FolderRelationTest, MissingFileGivesNoRootAndFilesNothing)
{
    std::remove("lib/relation.txt");
    FolderRelation tree;
    // A missing file is a failed load with no root, unlike an empty file, which gives a root
    // alone.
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
        // Snapshot of the whole working folder, so a refusal that left any new or changed file
        // anywhere would show.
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
    // An empty file parses as a root with no folders, so folder 3 is absent.
    EXPECT_EQ(tree.findFolder(3), nullptr);
}

TEST_F(FolderRelationTest, AddResourceFilesUnderFolderOrUnfiledAndSaves)
{
    FolderRelation tree;
    ASSERT_TRUE(tree.load(""));
    // Each add saves at once, which the file read further down shows.
    EXPECT_TRUE(tree.addResourceToFolder("chair", 3));
    // A name filed anywhere in the tree is refused, even for another folder.
    EXPECT_FALSE(tree.addResourceToFolder("chair", 4)) << "already filed";
    // Unknown folder 777 files the entry under kUnfiledFolderId, the 24999 "Other" folder in the
    // expected text.
    EXPECT_TRUE(tree.addResourceToFolder("lost", 777));
    // A resource node's id is the id of the folder holding it, as its file form <1(24999 lost)>
    // shows.
    EXPECT_EQ(tree.findResource("lost")->node().id, FolderRelation::kUnfiledFolderId);
    EXPECT_EQ(tree.findResource("lost")->parent()->node().id, FolderRelation::kUnfiledFolderId);
    EXPECT_EQ(readFile("lib/relation.txt"),
              "<0(3 Models)<1(3 chair)>><0(4 Pictures)><0(12 Wallpapers)><0(24999 Other)<1(24999 lost)>><0(2 Scenes)>");
    // Refused names: empty, a leading space, a ')' (which would end the entry in file form), a
    // line feed, a carriage return, and 300 bytes (over the 299 limit).
    for (const std::string& bad : std::vector<std::string>{"", " lead", "a)b", "line\nbreak", "cr\r", std::string(300, 'x')})
        EXPECT_FALSE(tree.addResourceToFolder(bad, 3)) << bad;

    writeFile("lib/relation.txt", "<0(3 Models)>");
    FolderRelation bare;
    ASSERT_TRUE(bare.load(""));
    // Without folder 24999 there is nowhere to put an entry for an unknown folder, so the add
    // fails.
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
    // category is the top-level folder; sub is the nested folder, or -1 when the resource sits
    // directly in the top-level folder.
    ASSERT_TRUE(tree.findResourceFolder("direct", category, sub));
    EXPECT_EQ(category, 5);
    EXPECT_EQ(sub, -1);
    ASSERT_TRUE(tree.findResourceFolder("deep", category, sub));
    EXPECT_EQ(category, 7);
    EXPECT_EQ(sub, 1200);
    EXPECT_FALSE(tree.findResourceFolder("none", category, sub));
    // Entries come out in the reverse of their file order: in the file they are direct, deep,
    // later, loose.
    EXPECT_EQ(names(FolderRelation::collectResourceNodes(tree.root())),
              (std::vector<std::string>{"loose", "later", "deep", "direct"}));

    // Deleting saves at once and leaves the emptied Sub folder in place.
    ASSERT_TRUE(tree.deleteResourceNode(tree.findResource("deep")));
    EXPECT_EQ(tree.findResource("deep"), nullptr);
    // Only resource nodes can be deleted; a folder or null is refused.
    EXPECT_FALSE(tree.deleteResourceNode(tree.findFolder(7)));
    EXPECT_FALSE(tree.deleteResourceNode(nullptr));
    EXPECT_EQ(readFile("lib/relation.txt"),
              "<0(5 Top)<1(5 direct)>><0(7 Seven)<0(1200 Sub)><0(1300 Other)<1(1300 later)>>><1(9 loose)>");
}

// Two trees over one file, as the program and library_add keep them: each
// save keeps what the other filed or removed meanwhile and files the other's
// entries in its own tree.
TEST_F(FolderRelationTest, ASaveKeepsWhatAnotherTreeSavedMeanwhile)
{
    writeFile("lib/relation.txt", "<0(3 Models)<1(3 old)><1(3 gone)>><0(24999 Other)>");
    FolderRelation program, tool;
    ASSERT_TRUE(program.load(""));
    ASSERT_TRUE(tool.load(""));
    EXPECT_TRUE(program.addResourceToFolder("sofa", 3));
    // The tool's save first merges what is on disk, so the program's "sofa" enters the tool's tree
    // under folder 3.
    EXPECT_TRUE(tool.addResourceToFolder("lamp", 777));
    ASSERT_NE(tool.findResource("sofa"), nullptr) << "the tool's save took in the program's";
    EXPECT_EQ(tool.findResource("sofa")->parent(), tool.findFolder(3));
    // The tool never saw this removal, yet the file at the end lacks "gone": the tool's later save
    // keeps removals made by others.
    EXPECT_TRUE(program.deleteResourceNode(program.findResource("gone")));
    // Both changes in the batch are reported by endBatch's return, and they still merge with the
    // program's removal of "gone".
    tool.beginBatch();
    EXPECT_TRUE(tool.addResourceToFolder("chair", 3));
    EXPECT_TRUE(tool.deleteResourceNode(tool.findResource("old")));
    EXPECT_TRUE(tool.endBatch());
    // "sofa" comes before "chair" because it was already on disk when the tool's batch was saved;
    // "old" and "gone" are both absent.
    EXPECT_EQ(readFile("lib/relation.txt"),
              "<0(3 Models)<1(3 sofa)><1(3 chair)>><0(24999 Other)<1(24999 lamp)>>");
    // The program's next save takes in the tool's chair and lamp, keeps the order already on disk
    // and appends "desk".
    EXPECT_TRUE(program.addResourceToFolder("desk", 3));
    EXPECT_EQ(readFile("lib/relation.txt"),
              "<0(3 Models)<1(3 sofa)><1(3 chair)><1(3 desk)>><0(24999 Other)<1(24999 lamp)>>");
    ASSERT_NE(program.findResource("lamp"), nullptr);
    EXPECT_EQ(program.findResource("lamp")->parent(), program.findFolder(FolderRelation::kUnfiledFolderId));
}

// Writers in separate processes, each saving after every change while the
// others do: every entry each of them filed is in the file at the end, and
// none of those each removed again.
TEST_F(FolderRelationTest, WritersAtOnceLoseNothing)
{
    // Every fifth entry (n % 5 == 4) is deleted again, so 120 of each writer's 150 stay, 480 in
    // all.
    constexpr int kWriters = 4, kEntries = 150;
    const auto name = [](int w, int n) { return "w" + std::to_string(w) + "_" + std::to_string(n); };
    const auto removed = [](int n) { return n % 5 == 4; };
    // Each writer is a forked child with its own tree, so the writers meet only through the file
    // on disk.
    const auto codes = exitCodesOf(kWriters, [&](int w) {
        FolderRelation tree;
        bool ok = tree.load("");
        for (int n = 0; n < kEntries && ok; ++n) {
            // Even writers file into folder 3 and odd ones into folder 4, so a survivor under the
            // wrong folder counts as lost.
            ok = tree.addResourceToFolder(name(w, n), w % 2 == 0 ? 3 : 4);
            if (ok && removed(n))
                ok = tree.deleteResourceNode(tree.findResource(name(w, n)));
        }
        // Exit code 1 as soon as any add or delete fails, which also ends the loop.
        return ok ? 0 : 1;
    });
    EXPECT_EQ(codes, std::vector<int>(kWriters, 0));
    FolderRelation disk;
    ASSERT_TRUE(disk.load(""));
    int lost = 0, revived = 0;
    for (int w = 0; w < kWriters; ++w) {
        for (int n = 0; n < kEntries; ++n) {
            const RelationTreeNode* entry = disk.findResource(name(w, n));
            if (removed(n))
                revived += entry != nullptr;
            else if (!entry || entry->parent()->node().id != (w % 2 == 0 ? 3 : 4))
                ++lost;
        }
    }
    EXPECT_EQ(lost, 0) << "of " << kWriters * kEntries * 4 / 5 << " entries";
    EXPECT_EQ(revived, 0);
    // The file holds the survivors and nothing more: exactly 480 resource nodes.
    EXPECT_EQ(FolderRelation::collectResourceNodes(disk.root()).size(), std::size_t(kWriters * kEntries * 4 / 5));
}

// A save that cannot lock the library file's folder in time fails with the
// reason in the log, leaves the file and its folder as they were, and keeps
// its changes for the next save. Both library files share the lock.
TEST_F(FolderRelationTest, SaveThatCannotLockInTimeWritesNothing)
{
    // folder is what gets locked, file is what the save writes, change must fail while the lock is
    // held, and next must then save both changes.
    struct Case {
        const char* folder;
        const char* file;
        std::function<bool()> change;
        std::function<bool()> next;
        std::string expected;
    };
    FolderRelation tree;
    ResourceRegistry registry;
    ASSERT_TRUE(tree.load(""));
    ASSERT_TRUE(registry.load(""));
    const Case cases[] = {
        {"lib", "lib/relation.txt", [&] { return tree.addResourceToFolder("waited", 3); },
         [&] { return tree.addResourceToFolder("later", 3); },
         "<0(3 Models)<1(3 waited)><1(3 later)>><0(4 Pictures)><0(12 Wallpapers)><0(24999 Other)><0(2 Scenes)>"},
        {"desc", "desc/resourceMag.txt", [&] { return registry.addLocalName("waited", false); },
         [&] { return registry.addLocalName("later", false); }, "0 0 2\r\n5 later\r\n6 waited\r\n"},
    };
    // Keeps the normal wait so it can be put back after the loop; 300 ms keeps each timed-out save
    // short.
    const auto wait = MergedSave::lockWait();
    MergedSave::setLockWait(std::chrono::milliseconds(300));
    for (const Case& c : cases) {
        const LibraryLog log;
        // The folder is locked, not the file, because the save waits on the lock of the file's
        // folder.
        const int holder = ::open(c.folder, O_RDONLY | O_DIRECTORY);
        ASSERT_GE(holder, 0);
        ASSERT_EQ(::flock(holder, LOCK_EX), 0);
        // Another process holds the lock (flock on separate opens conflicts
        // within one process too, so this stands for it).
        const auto before = snapshot(c.folder);
        EXPECT_FALSE(c.change()) << c.file;
        // The failed save left no temporary or partial file in the folder.
        EXPECT_EQ(snapshot(c.folder), before) << c.file;
        EXPECT_NE(log.text().find(std::string(c.file) + ": not saved: another program held"), std::string::npos)
            << log.text();
        ::close(holder);
        // Once the lock is released, the next change saves and carries the earlier, unsaved change
        // with it, as the expected text shows with "waited" present.
        EXPECT_TRUE(c.next()) << c.file;
        EXPECT_EQ(readFile(c.file), c.expected);
    }
    MergedSave::setLockWait(wait);
}
