// nvsx_pack exports, lists and imports packages, and reports failure by its
// exit status.
#include "LibraryFixture.h"

#include <cstdio>
#include <sys/wait.h>

using namespace testlib;

namespace {

// Drives the nvsx_pack program, whose path comes from NVSX_PACK, as a child process.
class NvsxPackTool : public LibraryFixture {
protected:
    // Runs the tool; returns its exit status and fills its standard output.
    int run(const std::string& args, std::string* out = nullptr)
    {
        // Standard error is sent to /dev/null so that only standard output is captured.
        std::FILE* p = ::popen((std::string(NVSX_PACK) + " " + args + " 2>/dev/null").c_str(), "r");
        std::string text;
        char buf[4096];
        std::size_t n;
        // Reads until fread returns 0, so output longer than the 4096-byte buffer is kept whole.
        while ((n = std::fread(buf, 1, sizeof buf, p)) != 0)
            text.append(buf, n);
        const int status = ::pclose(p);
        if (out)
            *out = text;
        // A tool ended by a signal gives -1, which never matches the 0 or 2 the test expects.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

}  // namespace

TEST_F(NvsxPackTool, ExportListImport)
{
    // The library is destroyed at the end of the inner block, before the tool runs against the
    // same folder.
    const std::string source = root_;
    {
        auto mag = openLibrary();
        ASSERT_TRUE(mag->registry().registerLocal(addPicture("w.jpg", 12), "w.jpg"));
    }
    const std::string pkg = source + "/w.nvsx";
    EXPECT_EQ(run("export " + source + " -o " + pkg + " w.jpg"), 0);
    EXPECT_NE(run("export " + source + " -o " + pkg + "x unknown.jpg"), 0);

    std::string listing;
    EXPECT_EQ(run("list " + pkg, &listing), 0);
    // The listing begins with the group marker (kind -1, size 0), then the picture under folder 4
    // with its file's size; the rest, from the description onward, is taken from the output
    // itself, so only its first two lines are checked exactly.
    EXPECT_EQ(listing, "w.jpg -1 0\n"
                       "w.jpg 4 " + std::to_string(readFile("pics/w.jpg").size()) + "\n" +
                       listing.substr(listing.find("w.jpg.desc.xml")));
    EXPECT_NE(listing.find("w.jpg.jpg 5 "), std::string::npos);

    // The import goes into a second, fresh working folder whose relation has category 12 "Walls";
    // the picture is filed under it as a sub-entry.
    makeWorkingFolder("<0(12 Walls)>");
    EXPECT_EQ(run("import " + pkg + " " + root_), 0);
    EXPECT_EQ(readFile("lib/relation.txt"), "<0(12 Walls)<1(12 w.jpg)>>");
    EXPECT_NE(readFile("desc/resourceMag.txt").find("5 w.jpg"), std::string::npos);

    // Only the first 40 bytes of the package are kept, so both import and list must fail on it.
    writeFile("broken.nvsx", readFile(pkg).substr(0, 40));
    EXPECT_NE(run("import broken.nvsx " + root_), 0);
    EXPECT_NE(run("list broken.nvsx"), 0);
    EXPECT_NE(run("import " + pkg + " /nonexistent-folder"), 0);
    // An unknown command exits with 2, while the other failures only need to be nonzero.
    EXPECT_EQ(run("bogus"), 2);
}
