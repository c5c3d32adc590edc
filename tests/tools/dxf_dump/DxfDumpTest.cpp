// dxf_dump as other programs run it: its output lines and its exit status.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct DumpRun {
    int status = -1;
    std::string out;
};

// Runs dxf_dump on file; standard error goes to errPath when one is given.
// A run that does not end within 20 s is killed and reads as status 124.
DumpRun dump(const std::string& file, const std::string& errPath = "/dev/null")
{
    // The path and errPath are wrapped in single quotes; timeout sends KILL after 20 s.
    const std::string command = "timeout -s KILL 20 " + std::string(NESTIVA_BINARY_DIR) + "/bin/dxf_dump '" + file
        + "' 2>'" + errPath + "'";
    DumpRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buf;
    // Reading stops when fread returns 0, at the end of the program's output.
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe))
        run.out.append(buf.data(), n);
    const int status = pclose(pipe);
    // Any death by signal reads as 124, so a killed run can be told apart from exit status 1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : WIFSIGNALED(status) ? 124 : -1;
    return run;
}

// Splits on newlines; a final newline adds no empty line.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Exact match of one whole line.
bool has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

} // namespace

TEST(DxfDump, PrintsVersionAndEntityNamesOfTheEntitiesSection)
{
    const DumpRun run = dump(std::string(NESTIVA_TEST_DATA) + "/dxf/r12_ac1009.dxf");
    ASSERT_EQ(run.status, 0);
    const auto out = lines(run.out);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out[0], "version AC1009 R11");
    for (const char* expected : {"LINE 2", "POLYLINE 1", "VERTEX 3", "SEQEND 1", "CIRCLE 1", "INSERT 1", "TEXT 1",
                                 "layer WALLS colour 1 flags 0 ltype CONTINUOUS", "block CHAIR entities 3"})
        EXPECT_TRUE(has(out, expected)) << expected << "\n" << run.out;
    // The ARC lies only inside a block; names met zero times are not printed.
    for (const auto& line : out)
        EXPECT_NE(line.rfind("ARC ", 0), 0u) << line;
}

TEST(DxfDump, CountsNamesAsReadEvenWhenNotStored)
{
    const auto dir = std::filesystem::temp_directory_path() / "dxf_dump_test";
    std::filesystem::create_directories(dir);
    const auto file = (dir / "lw.dxf").string();
    // A hand-written DXF with group codes and values on alternating lines. Its entity section
    // names LWPOLYLINE, INSERT (of a block NOWHERE that the file never defines) and LINE.
    std::ofstream(file) << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                           "0\nLWPOLYLINE\n8\n0\n10\n0\n20\n0\n10\n1\n20\n1\n0\nINSERT\n8\n0\n2\nNOWHERE\n"
                           "0\nLINE\n8\n0\n0\nENDSEC\n0\nEOF\n";
    const DumpRun run = dump(file);
    // The folder is removed before the assertions, so a failed check leaves nothing behind.
    std::filesystem::remove_all(dir);
    ASSERT_EQ(run.status, 0);
    const auto out = lines(run.out);
    EXPECT_EQ(out[0], "version AC1015 AutoCAD 2000");
    EXPECT_TRUE(has(out, "LWPOLYLINE 1"));
    EXPECT_TRUE(has(out, "INSERT 1"));
    EXPECT_TRUE(has(out, "LINE 1"));
    EXPECT_TRUE(has(out, "entities 2"));
    // An LWPOLYLINE must not be counted under the name POLYLINE.
    EXPECT_FALSE(has(out, "POLYLINE 1"));
}

TEST(DxfDump, ExitsNonZeroWhenTheFileCannotBeLoaded)
{
    // A missing file and a text file that is not a DXF both give status 1.
    EXPECT_EQ(dump("/nonexistent/file.dxf").status, 1);
    EXPECT_EQ(dump(std::string(NESTIVA_SOURCE_DIR) + "/CMakeLists.txt").status, 1);
}

TEST(DxfDump, RefusesHostileInputsWithinBoundedTime)
{
    // The process id in the folder name keeps runs started at the same time from sharing a folder.
    const auto dir = std::filesystem::temp_directory_path() / ("dxf_dump_hostile_" + std::to_string(::getpid()));
    // A directory whose name ends in .dxf.
    std::filesystem::create_directories(dir / "folder.dxf");
    const std::string fifo = (dir / "pipe.dxf").string();
    // A FIFO with no writer, which the tool must refuse as not a regular file rather than wait on.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream(dir / "empty.dxf");
    // cut.dxf ends on group code 20 with no value; noeof.dxf closes its section but has no EOF
    // marker and still ends with status 0.
    std::ofstream(dir / "cut.dxf") << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n1\n20\n";
    std::ofstream(dir / "noeof.dxf") << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n1\n20\n1\n0\nENDSEC\n";
    const std::string err = (dir / "err.txt").string();
    struct Case {
        std::string file;
        int status;
        const char* reason;
    } cases[] = {
        {(dir / "folder.dxf").string(), 1, "folder"},
        {fifo, 1, "not a regular file"},
        {(dir / "empty.dxf").string(), 1, "SECTION"},
        {(dir / "cut.dxf").string(), 1, "cut short"},
        {(dir / "noeof.dxf").string(), 0, ""},
    };
    for (const Case& c : cases) {
        const DumpRun run = dump(c.file, err);
        std::ifstream in(err);
        // Reads the error file written by this run; each run overwrites it.
        const std::string message((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(run.status, c.status) << c.file;
        // For noeof the reason is empty, which find matches at position 0, so in that case only
        // the status is checked.
        EXPECT_NE(message.find(c.reason), std::string::npos) << c.file << ": " << message;
    }
    std::filesystem::remove_all(dir);
}
