// The server's resource list as the client reads it: entries in order, lines
// that name no plain file passed over, and a list beyond the bounds refused.
#include "collab/ResourceList.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

using collab::ResourceListEntry;

namespace {

// Flattens each entry into one "name|kind|caption" string, so a whole parsed list compares against
// a case in one EXPECT_EQ and a failure prints every field.
std::vector<std::string> lines(const std::vector<ResourceListEntry>& entries)
{
    std::vector<std::string> out;
    for (const auto& e : entries)
        out.push_back(e.name + "|" + e.kind + "|" + e.caption);
    return out;
}

} // namespace

TEST(ResourceList, ReadsNamesKindsAndCaptionsAndPassesOverLinesWithoutAPlainName)
{
    // Every text here must parse successfully. An empty expected list means each line was passed
    // over, not that the list was refused.
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> entries;
    } cases[] = {
        {"plain lines, CR LF too", "a.mesh\t3\t沙发\r\nb.jpg\t4\tOak floor\n", {"a.mesh|3|沙发", "b.jpg|4|Oak floor"}},
        {"a caption keeps its tabs", "a.mesh\t3\tone\ttwo\n", {"a.mesh|3|one\ttwo"}},
        {"no caption, no kind", "a.mesh\t3\nb.jpg\t\n", {"a.mesh|3|", "b.jpg||"}},
        {"no tab or no name", "bare.mesh\n\tnameless\t\n\n", {}},
        {"names that are no plain file name",
         "../up.mesh\t3\tx\nsub/a.mesh\t3\tx\n.hidden\t3\tx\nc:\\a\t3\tx\nbell\a.mesh\t3\tx\nok.mesh\t3\tx\n",
         {"ok.mesh|3|x"}},
        {"a name too long", std::string(256, 'n') + "\t3\tx\n", {}},
        {"no line end at the end", "a.mesh\t3\tlast", {"a.mesh|3|last"}},
        {"a NUL inside a caption", std::string("a.mesh\t3\tx\0y\n", 12), {std::string("a.mesh|3|x\0y", 12)}},
    };
    // The parse result and the entries are checked separately, and why is printed when a case that
    // should parse is refused.
    for (const Case& c : cases) {
        std::vector<ResourceListEntry> entries;
        std::string why;
        EXPECT_TRUE(collab::parseResourceList(c.text, entries, why)) << c.name << ": " << why;
        EXPECT_EQ(lines(entries), c.entries) << c.name;
    }

    std::vector<ResourceListEntry> entries;
    std::string why;
    // A 500-byte kind and a 5000-byte caption do not refuse the line. The entry is kept, with the
    // caption cut to kMaxResourceCaptionBytes and the kind cut to 64 bytes.
    ASSERT_TRUE(collab::parseResourceList("a.mesh\t" + std::string(500, 'k') + "\t" + std::string(5000, 'c') + "\n",
                                          entries, why));
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].caption.size(), collab::kMaxResourceCaptionBytes);
    EXPECT_EQ(entries[0].kind.size(), 64u);
}

TEST(ResourceList, AListBeyondTheBoundsIsRefusedWhole)
{
    std::string many;
    // The loop runs with <=, so it writes kMaxResourceListEntries + 1 lines, exactly one more than
    // the bound.
    for (std::size_t i = 0; i <= collab::kMaxResourceListEntries; ++i)
        many += "r" + std::to_string(i) + ".jpg\t4\tx\n";
    // The byte case is made only of empty lines, which would each be passed over, so its refusal
    // can come only from the size of the text.
    struct Case {
        const char* name;
        std::string text;
    } cases[] = {
        {"one entry too many", many},
        {"too many bytes", std::string(collab::kMaxResourceListBytes + 1, '\n')},
    };
    for (const Case& c : cases) {
        // The output starts with a stale "old" entry, to show that a refused list clears the
        // output instead of leaving earlier contents, and that why is filled in.
        std::vector<ResourceListEntry> entries{{"old", "", ""}};
        std::string why;
        EXPECT_FALSE(collab::parseResourceList(c.text, entries, why)) << c.name;
        EXPECT_TRUE(entries.empty()) << c.name;
        EXPECT_FALSE(why.empty()) << c.name;
    }

    TempFolder dir;
    // The temporary stream is closed at the end of this statement, so the file holds its one line
    // before readResourceList opens it.
    std::ofstream(dir.file("resourceList.txt")) << "a.mesh\t3\tx\n";
    std::vector<ResourceListEntry> entries;
    std::string why;
    EXPECT_TRUE(collab::readResourceList(dir.file("resourceList.txt"), entries, why)) << why;
    EXPECT_EQ(entries.size(), 1u);
    // Reading fails both for a path that is a folder and for a path that does not exist.
    EXPECT_FALSE(collab::readResourceList(dir.path(), entries, why)); // a folder
    EXPECT_FALSE(collab::readResourceList(dir.file("missing.txt"), entries, why));
}
