// The registry file round-trips exactly (CR LF written, LF read), a broken
// file keeps what was read and is never overwritten, and names are unique.
#include "LibraryFixture.h"

#include <sys/stat.h>

#include "resource_library/MachineNumber.h"
#include "resource_library/ResourceRegistry.h"
#include "resource_library/UniqueNameGenerator.h"

#include <unordered_set>

using namespace testlib;

namespace {
class ResourceRegistryTest : public LibraryFixture {};
}  // namespace

// load("") reads the default path, which the next line pins as desc/resourceMag.txt; later saves
// write there.
TEST_F(ResourceRegistryTest, RoundTripsNamesWithBlanksInCrLf)
{
    ResourceRegistry reg;
    ASSERT_TRUE(reg.load(""));
    EXPECT_EQ(reg.registryPath(), "desc/resourceMag.txt");
    EXPECT_TRUE(reg.registerImported("a b.xml", "living room sofa"));
    EXPECT_TRUE(reg.addLocalName("z local", false));
    // Each name is written as its byte length, a blank, then the bytes, so blanks inside names
    // need no escaping: "living room sofa" is 16 bytes and "a b.xml" is 7. The header "1 2 1"
    // counts 1 description pair, 2 imported names (the pair's file and name) and 1 local name.
    // Every line ends in CR LF.
    EXPECT_EQ(readFile("desc/resourceMag.txt"),
              "1 2 1\r\n16 living room sofa 7 a b.xml\r\n7 a b.xml\r\n16 living room sofa\r\n7 z local\r\n");
    // Its description cannot be read: the name is registered, its object is null.
    EXPECT_EQ(reg.getResourceProperty("living room sofa"), nullptr);

    // Makes an LF-only copy of the same file for the second round.
    std::string lf = readFile("desc/resourceMag.txt");
    // find starts from the front each time, and erase(p, 1) drops only the CR of the pair it
    // found, so the loop ends once no CR LF is left.
    for (std::size_t p; (p = lf.find("\r\n")) != std::string::npos;)
        lf.erase(p, 1);
    // The CR LF text and the LF text must both load into the same registry.
    for (const std::string& text : {readFile("desc/resourceMag.txt"), lf}) {
        writeFile("copy.txt", text);
        ResourceRegistry back;
        // lastError() is streamed only when the load fails, to say why.
        ASSERT_TRUE(back.load("copy.txt")) << back.lastError();
        EXPECT_EQ(back.getDescFile("living room sofa"), "a b.xml");
        EXPECT_TRUE(back.hasResource("a b.xml"));
        EXPECT_TRUE(back.hasResource("z local"));
        // serialize() always gives the CR LF form, so an LF input still compares equal to the
        // registry that wrote it.
        EXPECT_EQ(back.serialize(), reg.serialize());
    }
}

// Loading the starting registry file succeeds with no description pairs and posts no message,
// which separates this case from the broken and missing cases below.
TEST_F(ResourceRegistryTest, HeaderOfZerosIsAnEmptyRegistry)
{
    ResourceRegistry reg;
    ASSERT_TRUE(reg.load(""));
    EXPECT_TRUE(reg.descFiles().empty());
    EXPECT_FALSE(reg.registryPath().empty());
    EXPECT_TRUE(messages_.empty());
}

TEST_F(ResourceRegistryTest, BrokenFileKeepsWhatWasReadAndIsNeverOverwritten)
{
    // descKept and importedKept are how many entries the load is expected to keep before it
    // reaches the broken part.
    struct Case {
        const char* what;
        std::string text;
        std::size_t descKept;
        std::size_t importedKept;
    } cases[] = {
        {"short name", "2 1 0\r\n3 abc 5 a.xml\r\n3 de", 1, 0},
        {"count above entries", "1 2 0\r\n1 a 1 b\r\n1 x\r\n", 1, 1},
        {"negative length", "1 0 0\r\n-3 abc 1 b\r\n", 0, 0},
        {"length above 999", "1 0 0\r\n1000 a 1 b\r\n", 0, 0},
        {"missing blank", "0 1 0\r\n3abc\r\n", 0, 0},
        {"garbage header", "x y z\r\n", 0, 0},
        {"text after the entries", "0 1 0\r\n1 a\r\njunk\r\n", 0, 1},
        {"empty file", "", 0, 0},
    };
    for (const auto& c : cases) {
        writeFile("desc/resourceMag.txt", c.text);
        messages_.clear();
        ResourceRegistry reg;
        // Every case fails the load, posts exactly one message, and keeps only the entries read
        // before the break.
        EXPECT_FALSE(reg.load("")) << c.what;
        EXPECT_EQ(messages_.size(), 1u) << c.what;
        EXPECT_EQ(reg.descFiles().size(), c.descKept) << c.what;
        EXPECT_EQ(reg.importedNames().size(), c.importedKept) << c.what;
        // After a broken load every change is refused, whether it is an imported name or a local
        // pair.
        EXPECT_FALSE(reg.addImportedName("new", false)) << c.what;
        EXPECT_FALSE(reg.registerLocal("n.xml", "n")) << c.what;
        // The broken file must stay byte for byte as it was written, so no save has touched it.
        EXPECT_EQ(readFile("desc/resourceMag.txt"), c.text) << c.what;
    }
}

// A folder or a FIFO (which must not block) where resourceMag.txt belongs: the
// load fails with the message, and nothing is ever written over it.
TEST_F(ResourceRegistryTest, FolderOrFifoInPlaceOfTheFileIsRefused)
{
    for (const char* what : {"folder", "fifo"}) {
        std::remove("desc/resourceMag.txt");
        // The folder case runs first; the FIFO case then reuses the same path.
        if (std::string(what) == "folder")
            ASSERT_EQ(::mkdir("desc/resourceMag.txt", 0700), 0);
        else
            ASSERT_EQ(::mkfifo("desc/resourceMag.txt", 0600), 0);
        // Taken after the folder or FIFO exists, so any file the load creates or changes shows as
        // a difference.
        const auto before = snapshot(".");
        messages_.clear();
        ResourceRegistry reg;
        EXPECT_FALSE(reg.load("")) << what;
        // Both cases give the same message as a missing file; the FIFO case also shows that the
        // load returns rather than blocking while it waits for a writer.
        EXPECT_EQ(messages_, std::vector<std::string>{ResourceRegistry::kMissingMessage}) << what;
        EXPECT_FALSE(reg.addImportedName("new", false)) << what;
        EXPECT_EQ(snapshot("."), before) << what;
        ::rmdir("desc/resourceMag.txt");
    }
}

// Unlike a broken file, a missing file still lets saves go ahead: the first add creates the file
// with the header "0 1 0" and the 4-byte name "kept".
TEST_F(ResourceRegistryTest, MissingFileShowsMessageAndFirstSaveCreatesIt)
{
    std::remove("desc/resourceMag.txt");
    ResourceRegistry reg;
    EXPECT_FALSE(reg.load(""));
    EXPECT_EQ(messages_, std::vector<std::string>{ResourceRegistry::kMissingMessage});
    EXPECT_TRUE(reg.addImportedName("kept", false));
    EXPECT_EQ(readFile("desc/resourceMag.txt"), "0 1 0\r\n4 kept\r\n");
}

TEST_F(ResourceRegistryTest, AddNameHonoursForceAndRefusesUnstorableNames)
{
    ResourceRegistry reg;
    ASSERT_TRUE(reg.load(""));
    EXPECT_TRUE(reg.addImportedName("a", false));
    // The file is overwritten by hand so that any later save can be detected.
    writeFile("desc/resourceMag.txt", "untouched");
    EXPECT_FALSE(reg.addImportedName("a", false));
    EXPECT_EQ(readFile("desc/resourceMag.txt"), "untouched") << "a refused add does not save";
    // force lets the add succeed, but the file still lists "a" only once ("0 1 0"), and the save
    // replaces the hand-written text.
    EXPECT_TRUE(reg.addImportedName("a", true));
    EXPECT_EQ(readFile("desc/resourceMag.txt"), "0 1 0\r\n1 a\r\n");
    // A 1000-byte name cannot take a length of three digits at most, so even force does not store
    // it.
    EXPECT_FALSE(reg.addImportedName(std::string(1000, 'x'), true));
    // These names are refused by registerImported: empty, a leading blank, ')', a newline, and 300
    // bytes even though that length fits in three digits.
    for (const std::string& bad : std::vector<std::string>{"", " lead", "a)b", "two\nlines", std::string(300, 'x')})
        EXPECT_FALSE(reg.registerImported("d.xml", bad)) << bad;
    EXPECT_FALSE(reg.hasResource("d.xml"));
}

// Two registries over one file, as the program and library_add keep them:
// each save keeps what the other saved meanwhile and takes it in.
TEST_F(ResourceRegistryTest, ASaveKeepsWhatAnotherRegistrySavedMeanwhile)
{
    // The starting file holds two local names, "old" and "gone", and no pairs.
    writeFile("desc/resourceMag.txt", "0 0 2\r\n3 old\r\n4 gone\r\n");
    ResourceRegistry program, tool;
    ASSERT_TRUE(program.load(""));
    ASSERT_TRUE(tool.load(""));
    // The program's pair adds the local names sofa.mesh and sofa_desc.xml and saves them before
    // the tool's save.
    EXPECT_TRUE(program.registerLocal("sofa_desc.xml", "sofa.mesh"));
    EXPECT_TRUE(tool.addImportedName("lamp.mesh", false));
    EXPECT_TRUE(tool.hasResource("sofa.mesh")) << "the tool's save took in the program's";
    EXPECT_EQ(tool.getDescFile("sofa.mesh"), "sofa_desc.xml");
    // Once the program drops "gone", the tool must not write it back from its own copy made at
    // load time.
    program.forget("gone");
    // The add inside the batch is judged by endBatch's result, which must be true.
    tool.beginBatch();
    EXPECT_TRUE(tool.addLocalName("chair.mesh", false));
    EXPECT_TRUE(tool.endBatch());
    EXPECT_FALSE(tool.hasResource("gone")) << "what the other dropped stays dropped";

    ResourceRegistry disk;
    ASSERT_TRUE(disk.load(""));
    // Expected header "1 1 4": the sofa pair, lamp.mesh as the one imported name, and four local
    // names (chair.mesh, old, sofa.mesh, sofa_desc.xml); "gone" is absent.
    EXPECT_EQ(disk.serialize(), "1 1 4\r\n9 sofa.mesh 13 sofa_desc.xml\r\n9 lamp.mesh\r\n10 chair.mesh\r\n3 old\r\n"
                                "9 sofa.mesh\r\n13 sofa_desc.xml\r\n");
    EXPECT_EQ(disk.serialize(), tool.serialize());
}

// Writers in separate processes, each saving after every name while the
// others do: every name of every writer is in the file at the end.
TEST_F(ResourceRegistryTest, WritersAtOnceLoseNothing)
{
    // 4 writers of 150 names each must leave 600 local names on disk.
    constexpr int kWriters = 4, kNames = 150;
    // exitCodesOf runs the lambda once per writer index; a writer returns 0 only if its load and
    // all of its saves succeeded.
    const auto codes = exitCodesOf(kWriters, [&](int w) {
        ResourceRegistry reg;
        bool ok = reg.load("");
        // A writer stops at its first failed add, so a lost save shows up as a nonzero exit code
        // and not only as a missing name.
        for (int n = 0; n < kNames && ok; ++n)
            ok = reg.addLocalName("w" + std::to_string(w) + "_" + std::to_string(n), false);
        return ok ? 0 : 1;
    });
    EXPECT_EQ(codes, std::vector<int>(kWriters, 0));
    ResourceRegistry disk;
    ASSERT_TRUE(disk.load(""));
    EXPECT_EQ(disk.localNames().size(), std::size_t(kWriters * kNames));
    for (int w = 0; w < kWriters; ++w)
        for (int n = 0; n < kNames; ++n)
            EXPECT_TRUE(disk.hasResource("w" + std::to_string(w) + "_" + std::to_string(n))) << w << " " << n;
}

// No fixture is used; the names come from the registry and UniqueNameGenerator alone.
TEST(UniqueName, FormatAlphabetAndNoRepeats)
{
    ResourceRegistry reg;
    const std::string name = reg.makeUniqueName("");
    ASSERT_EQ(name.size(), 14u);
    for (char c : name)
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Y') || (c >= 'a' && c <= 'z')) << c;
    EXPECT_EQ(reg.makeUniqueName("pre").substr(0, 3), "pre");
    // symbol is numbered from 1: 1..10 give '0'..'9', 11..35 give 'A'..'Y' (11+24=35), and 36..61
    // give 'a'..'z' (36+25=61).
    EXPECT_EQ(UniqueNameGenerator::symbol(1), '0');
    EXPECT_EQ(UniqueNameGenerator::symbol(35), 'Y');
    EXPECT_EQ(UniqueNameGenerator::symbol(61), 'z');

    std::unordered_set<std::string> seen;
    // 100000 draws with no repeat; insert's second member is false on a duplicate.
    for (int i = 0; i < 100000; ++i)
        ASSERT_TRUE(seen.insert(reg.makeUniqueName("")).second);

    // A taken candidate is drawn again.
    int asked = 0;
    // The predicate answers whether a candidate is taken: ++asked < 3 is true on calls 1 and 2 and
    // false on call 3, so the third candidate is returned.
    const std::string fresh = UniqueNameGenerator::instance().make("t", [&](const std::string&) { return ++asked < 3; });
    EXPECT_EQ(asked, 3);
    // 15 = the 1-byte prefix "t" plus the 14 drawn symbols.
    EXPECT_EQ(fresh.size(), 15u);
}

TEST(UniqueName, MachinePrefixIsStableAndNonNegative)
{
    const std::string n = machineNumber();
    ASSERT_FALSE(n.empty());
    // The number is decimal digits only, with no sign.
    EXPECT_EQ(n.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_EQ(n, machineNumber());
    EXPECT_NE(machineNumberFor("abc"), machineNumberFor("abd"));
    // A trailing newline in the input does not change the number, so "abc\n" and "abc" give the
    // same result.
    EXPECT_EQ(machineNumberFor("abc\n"), machineNumberFor("abc"));
}
