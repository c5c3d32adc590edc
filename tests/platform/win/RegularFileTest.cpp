// A file a user picks is read only when it is a regular file: folders, FIFOs,
// devices and missing names are refused with a reason and never block.
#include "platform/win/RegularFile.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// make builds the path inside a fresh temporary folder. reason must appear within why. An empty
// reason always matches, since finding "" gives 0.
struct Case {
    const char* what;
    std::string (*make)(const TempFolder&);
    bool readable;
    const char* reason;
};

const Case kCases[] = {
    {"regular", [](const TempFolder& t) { return t.write("a.txt", "abc"); }, true, ""},
    {"empty", [](const TempFolder& t) { return t.write("e.txt", ""); }, true, ""},
    {"folder", [](const TempFolder& t) { return t.path(); }, false, "is a folder"},
    {"missing", [](const TempFolder& t) { return t.file("none"); }, false, "No such file"},
    {"fifo",
     [](const TempFolder& t) {
         // mkfifo makes a named pipe. Opening it for reading would wait for a writer, so the
         // refusal has to come without such an open.
         const std::string p = t.file("pipe");
         ::mkfifo(p.c_str(), 0600);
         return p;
     },
     false, "not a regular file"},
    {"device", [](const TempFolder&) { return std::string("/dev/zero"); }, false,
     "not a regular file"},
    {"no name", [](const TempFolder&) { return std::string(); }, false, "no file name"},
};

TEST(RegularFile, RefusesWhatIsNotARegularFile)
{
    for (const Case& c : kCases) {
        TempFolder t;
        const std::string path = c.make(t);
        std::string text, why;
        EXPECT_EQ(win::readWholeFile(path, text, why), c.readable) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
        std::ifstream in;
        EXPECT_EQ(win::openForReading(path, in, why), c.readable) << c.what;
        EXPECT_EQ(in.is_open(), c.readable) << c.what;
    }
}

TEST(RegularFile, ReadsWholeFileAndHonoursSizeLimit)
{
    TempFolder t;
    // The length-3 constructor keeps the NUL byte, which must survive the read.
    const std::string p = t.write("b.bin", std::string("a\0b", 3));
    std::string text, why;
    ASSERT_TRUE(win::readWholeFile(p, text, why));
    EXPECT_EQ(text, std::string("a\0b", 3));
    // A limit of 2 against the 3-byte file must refuse. text is left empty, not partly filled.
    EXPECT_FALSE(win::readWholeFile(p, text, why, 2));
    EXPECT_NE(why.find("too large"), std::string::npos);
    EXPECT_TRUE(text.empty());
}

} // namespace
