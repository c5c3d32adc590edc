// dxf_dump as other programs run it: its output lines and its exit status.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

struct DumpRun {
    int status = -1;
    std::string out;
};

DumpRun dump(const std::string& file)
{
    const std::string command = std::string(NESTIVA_BINARY_DIR) + "/bin/dxf_dump '" + file + "' 2>/dev/null";
    DumpRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    std::array<char, 4096> buf;
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe))
        run.out.append(buf.data(), n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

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
    std::ofstream(file) << "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n"
                           "0\nLWPOLYLINE\n8\n0\n10\n0\n20\n0\n10\n1\n20\n1\n0\nINSERT\n8\n0\n2\nNOWHERE\n"
                           "0\nLINE\n8\n0\n0\nENDSEC\n0\nEOF\n";
    const DumpRun run = dump(file);
    std::filesystem::remove_all(dir);
    ASSERT_EQ(run.status, 0);
    const auto out = lines(run.out);
    EXPECT_EQ(out[0], "version AC1015 AutoCAD 2000");
    EXPECT_TRUE(has(out, "LWPOLYLINE 1"));
    EXPECT_TRUE(has(out, "INSERT 1"));
    EXPECT_TRUE(has(out, "LINE 1"));
    EXPECT_TRUE(has(out, "entities 2"));
    EXPECT_FALSE(has(out, "POLYLINE 1"));
}

TEST(DxfDump, ExitsNonZeroWhenTheFileCannotBeLoaded)
{
    EXPECT_EQ(dump("/nonexistent/file.dxf").status, 1);
    EXPECT_EQ(dump(std::string(NESTIVA_SOURCE_DIR) + "/CMakeLists.txt").status, 1);
}
