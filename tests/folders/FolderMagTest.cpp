// The folder table reads "folderMag.dat" and answers by type name (ASCII case
// ignored) and by id; a broken table never makes it overrun or loop, it
// keeps the records read before the break.

#include "folders/folderMag.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Each test gets its own TempFolder, so a table written by one test never reaches another; base is
// taken from it once and used both for the file paths and for the expected strings.
class FolderMagTest : public ::testing::Test {
protected:
    // A table read from `content`; the console lines go to `console`.
    folderMag givenTable(const std::string& content)
    {
        // The file is written in binary mode, so the bytes given (a missing final newline
        // included) reach the reader unchanged; the temporary stream closes at the end of this
        // statement, before Init opens the file.
        std::ofstream(base + "/folderMag.dat", std::ios::binary) << content;
        folderMag table;
        // Init prints to standard output; capturing around it keeps the test log quiet and lets
        // tests compare the exact lines kept in console.
        testing::internal::CaptureStdout();
        table.Init(base, "folderMag.dat");
        console = testing::internal::GetCapturedStdout();
        return table;
    }

    // dir is declared before base, so it is constructed first; base is initialized from dir.path()
    // and relies on that order.
    TempFolder dir;
    const std::string base = dir.path();
    std::string console;
};

// One record in the usual layout: length, name, id, length, folder.
std::string record(const std::string& name, int id, const std::string& folder)
{
    // For example record("Mesh", 3, "Mesh/") gives "4 Mesh 3 5 Mesh/\n": each length counts the
    // bytes of the string that follows it.
    return std::to_string(name.size()) + " " + name + " " + std::to_string(id) + " " + std::to_string(folder.size())
        + " " + folder + "\n";
}

} // namespace

TEST_F(FolderMagTest, LooksUpNamesWithoutRegardToAsciiCase)
{
    // Four records with ids 3, 5, 20 and 1; no record has id 4 or 0, which the last two checks
    // rely on.
    folderMag t = givenTable("4\n" + record("Mesh", 3, "Mesh/") + record("smallPic", 5, "small pic/")
                             + record("ÉCOLE", 20, "ecole/") + record("2dfile", 1, "plan/"));
    const struct {
        const char* name;
        const char* folder;
        int id;
    } cases[] = {
        {"mesh", "Mesh/", 3},   {"MESH", "Mesh/", 3},      {"Mesh", "Mesh/", 3},
        {"smallpic", "small pic/", 5}, {"SMALLPIC", "small pic/", 5},
        {"ÉCOLE", "ecole/", 20}, {"École", "ecole/", 20},
        {"école", "", 0}, // non-ASCII bytes are matched as they stand
        {"2DFILE", "plan/", 1},  {" mesh", "", 0},          {"mesh ", "", 0},
        {"texture", "", 0},     {"", "", 0},
    };
    // Each name is checked against both lookups, so a miss must give an empty folder and id 0
    // together; "ÉCOLE" and "École" match because only the ASCII letters differ, while "école"
    // differs in the bytes of its first letter.
    for (const auto& c : cases) {
        EXPECT_EQ(c.folder, t.getFolder(std::string(c.name))) << c.name;
        EXPECT_EQ(c.id, t.getResourceType(c.name)) << c.name;
    }
    // Lookup by id returns the folder exactly as stored; only names are compared without ASCII
    // case.
    EXPECT_EQ("Mesh/", t.getFolder(3)) << "a folder keeps its capitals";
    EXPECT_EQ("", t.getFolder(4));
    EXPECT_EQ("", t.getFolder(0));
}

TEST_F(FolderMagTest, BlankInsideANameBelongsToTheName)
{
    // The first name "light map" has length 9, so the blank is part of it; the second record has
    // extra blanks, a tab and a newline between fields and no final newline, yet still reads as
    // name "pic", id 4, folder "pic/".
    folderMag t = givenTable("2\n" + record("light map", 7, "light map/") + "3   pic\n\t 4  4  pic/");
    EXPECT_EQ("light map/", t.getFolder("Light Map"));
    EXPECT_EQ("", t.getFolder("light"));
    EXPECT_EQ("pic/", t.getFolder("pic")) << "white space around numbers is skipped";
    EXPECT_EQ(4, t.getResourceType("pic"));
}

TEST_F(FolderMagTest, LaterRecordsReplaceEntryByEntry)
{
    // Traced: "mesh" first maps to id 3 and "old/", then to id 9 and "new/"; "other" then gives id
    // 9 the folder "other/". Names and ids live in separate entries, each overwritten only by a
    // later record with the same key.
    folderMag t = givenTable("3\n" + record("mesh", 3, "old/") + record("mesh", 9, "new/")
                             + record("other", 9, "other/"));
    EXPECT_EQ("new/", t.getFolder("mesh"));
    EXPECT_EQ(9, t.getResourceType("mesh"));
    EXPECT_EQ("old/", t.getFolder(3)) << "the earlier id still finds its folder";
    EXPECT_EQ("other/", t.getFolder(9)) << "a repeated id takes the later folder";
    EXPECT_EQ("new/", t.getFolder("mesh")) << "and leaves the name's folder alone";
}

TEST_F(FolderMagTest, ReadingAgainAddsToTheTable)
{
    folderMag t = givenTable("1\n" + record("mesh", 3, "mesh/"));
    // A second Init on the same object reads another file into the same table without clearing
    // what is there.
    std::ofstream(base + "/second.dat") << "1\n" + record("pic", 4, "pic/");
    testing::internal::CaptureStdout();
    t.Init(base, "second.dat");
    testing::internal::GetCapturedStdout();
    EXPECT_EQ("mesh/", t.getFolder("mesh"));
    EXPECT_EQ("pic/", t.getFolder("pic"));
}

TEST_F(FolderMagTest, CountZeroGivesAnEmptyTableAndTheEndLine)
{
    // The count is 0, so the well-formed record after it is never read.
    folderMag t = givenTable("0\n" + record("mesh", 3, "mesh/"));
    EXPECT_EQ("", t.getFolder("mesh"));
    EXPECT_TRUE(t.getFolderPaths().empty());
    // With an empty table the console shows only the opened path, the working directory and the
    // end line.
    EXPECT_EQ("folderMag Init():" + base + "/folderMag.dat\nDirectory:" + fs::current_path().string()
                  + "\nfolderMag Init():End!\n",
              console);
}

// A missing file, a folder or a FIFO (which must not block) in place of the
// table: the open fails as for a missing file, and nothing is read or written.
TEST_F(FolderMagTest, PathsThatAreNotATableLeaveItEmpty)
{
    // A directory and a FIFO stand where a table file would be, and "nothing.dat" does not exist;
    // each name is tried with a fresh table.
    fs::create_directory(base + "/folder.dat");
    ASSERT_EQ(0, ::mkfifo((base + "/fifo.dat").c_str(), 0600));
    for (const char* name : {"nothing.dat", "folder.dat", "fifo.dat"}) {
        const auto before = fs::directory_iterator(base);
        // The folder's entries are counted before Init so the check after it shows Init created
        // nothing there.
        const std::size_t entries = static_cast<std::size_t>(std::distance(before, fs::directory_iterator()));
        folderMag t;
        testing::internal::CaptureStdout();
        t.Init(base, name);
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_NE(std::string::npos, out.find("folderMag Init():Open file fail!\n")) << name;
        EXPECT_EQ(std::string::npos, out.find("End!")) << name;
        EXPECT_EQ("", t.getFolder("mesh")) << name;
        EXPECT_EQ(0, t.getResourceType("mesh")) << name;
        // The base folder is stored even when the open fails.
        EXPECT_EQ(base, t.getBaseFolder()) << name;
        EXPECT_EQ(entries, static_cast<std::size_t>(std::distance(fs::directory_iterator(base), fs::directory_iterator())))
            << name;
    }
}

TEST_F(FolderMagTest, MalformedTableKeepsTheRecordsBeforeTheBreak)
{
    const std::string good = record("mesh", 3, "mesh/");
    const struct {
        const char* what;
        std::string content;
        std::size_t kept;
    } cases[] = {
        {"name longer than 500", "2\n" + good + record(std::string(501, 'n'), 4, "pic/"), 1},
        {"folder longer than 500", "2\n" + good + record("pic", 4, std::string(501, 'f')), 1},
        {"negative name length", "2\n" + good + "-3 pic 4 4 pic/\n", 1},
        {"negative folder length", "2\n" + good + "3 pic 4 -4 pic/\n", 1},
        {"count larger than the records", "5\n" + good + record("pic", 4, "pic/"), 2},
        {"end of file inside a name", "2\n" + good + "10 pic", 1},
        {"end of file inside a folder", "2\n" + good + "3 pic 4 10 pic/", 1},
        {"unreadable id", "2\n" + good + "3 pic four 4 pic/\n", 1},
        {"huge length", "2\n" + good + "99999999999999999999 pic 4 4 pic/\n", 1},
        {"unreadable count", "many\n" + good, 0},
        {"empty file", "", 0},
        {"negative count", "-1\n" + good, 0},
    };
    // The good "mesh" record always comes first, so kept 1 means reading stopped at the second
    // record, and kept 2 means a count of 5 over two records simply ends at end of file. An
    // unreadable, negative or absent count keeps nothing; unlike a failed open, every case still
    // prints the end line.
    for (const auto& c : cases) {
        folderMag t = givenTable(c.content);
        EXPECT_EQ(c.kept, t.getFolderPaths().size()) << c.what;
        if (c.kept > 0) {
            EXPECT_EQ("mesh/", t.getFolder("mesh")) << c.what;
        }
        EXPECT_NE(std::string::npos, console.find("folderMag Init():End!")) << c.what;
    }
}

TEST_F(FolderMagTest, NameAndFolderOfExactly500CharactersAreRead)
{
    // 500 is the largest length accepted: the name is 500 bytes and the folder 499 plus the slash,
    // while the cases above show 501 is refused.
    const std::string name(500, 'n'), folder(499, 'f');
    folderMag t = givenTable("1\n" + record(name, 2, folder + "/"));
    EXPECT_EQ(folder + "/", t.getFolder(name));
}

TEST_F(FolderMagTest, ReadLineReportsARecordItCannotRead)
{
    // readLine is fed a C stream directly: the first record reads, the second ends inside its
    // fields, and the third call meets end of file; both failures return false and store nothing.
    FILE* f = std::tmpfile();
    std::fputs("4 mesh 3 5 mesh/\n3 pic", f);
    std::rewind(f);
    folderMag t;
    EXPECT_TRUE(t.readLine(f));
    EXPECT_FALSE(t.readLine(f));
    EXPECT_FALSE(t.readLine(f));
    std::fclose(f);
    EXPECT_EQ("mesh/", t.getFolder(3));
    EXPECT_EQ("", t.getFolder("pic"));
}

TEST_F(FolderMagTest, FolderPathsJoinBaseAndFolderWithSlash)
{
    folderMag t = givenTable("2\n" + record("mesh", 3, "mesh/") + record("pic", 4, "pic/"));
    // Each path joins base, a slash and the folder as stored, keyed by id.
    EXPECT_EQ((std::map<int, std::string>{{3, base + "/mesh/"}, {4, base + "/pic/"}}), t.getFolderPaths());
}

TEST_F(FolderMagTest, EmptyBaseReadsFromTheCurrentFolderNotTheRoot)
{
    std::ofstream(base + "/folderMag.dat") << "1\n" + record("mesh", 3, "mesh/");
    const fs::path before = fs::current_path();
    // The working directory is moved so the relative file name resolves in the temp folder, and
    // moved back before any check.
    fs::current_path(base);
    folderMag t;
    testing::internal::CaptureStdout();
    t.Init("", "folderMag.dat");
    const std::string out = testing::internal::GetCapturedStdout();
    fs::current_path(before);
    EXPECT_EQ(0u, out.find("folderMag Init():folderMag.dat\n"));
    EXPECT_EQ("mesh/", t.getFolder("mesh"));
    // With an empty base no slash is added, so paths stay relative ("mesh/", not "/mesh/").
    EXPECT_EQ((std::map<int, std::string>{{3, "mesh/"}}), t.getFolderPaths());
}

TEST_F(FolderMagTest, FolderAndNameOnlyWhenThePathExists)
{
    folderMag t = givenTable("2\n" + record("mesh", 3, "mesh/") + record("pic", 4, "pic/"));
    // Only base/mesh gets content; base/pic is never created, so lookups under "pic" find nothing.
    fs::create_directories(base + "/mesh/sub");
    std::ofstream(base + "/mesh/chair.mesh") << "x";
    std::ofstream(base + "/mesh/[odd].mesh") << "x";
    const struct {
        const char* name;
        const char* type;
        const char* result;
    } cases[] = {
        {"chair.mesh", "Mesh", "mesh/chair.mesh"},
        {"table.mesh", "mesh", ""},
        {"ch*.mesh", "mesh", "mesh/ch*.mesh"},
        {"chai?.mesh", "mesh", "mesh/chai?.mesh"},
        {"[odd].mesh", "mesh", "mesh/[odd].mesh"},
        {"[o]dd].mesh", "mesh", ""},
        {"sub", "mesh", "mesh/sub"},
        {"chair.mesh", "pic", ""},
        {"chair.mesh", "nothing", ""},
    };
    // The result is the type's folder plus the name as written, given only when the check finds it
    // under base; the type name ignores ASCII case ("Mesh"), an unknown type gives an empty
    // string, a subfolder counts as found, and wildcard characters stay in the returned string.
    for (const auto& c : cases)
        EXPECT_EQ(c.result, t.getFolderAndName(c.name, c.type)) << c.name << " as " << c.type;
}

TEST_F(FolderMagTest, CopiesAreIndependent)
{
    folderMag t = givenTable("1\n" + record("mesh", 3, "mesh/"));
    // Both the copy constructor and assignment give an object that answers from its own entries
    // and keeps the base folder.
    folderMag copy(t);
    folderMag assigned;
    assigned = t;
    EXPECT_EQ("mesh/", copy.getFolder("mesh"));
    EXPECT_EQ("mesh/", assigned.getFolder(3));
    EXPECT_EQ(base, assigned.getBaseFolder());
}

TEST(FolderMagInstance, IsOneTable)
{
    // Instance returns a reference to the same object on every call.
    EXPECT_EQ(&folderMag::Instance(), &folderMag::Instance());
}
