// dxf_render draws a drawing into a PNG and fails with a non-zero exit when
// the drawing cannot be loaded.

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs dxf_render through the shell under a 20-second KILL timeout, with its output discarded, so
// a hung tool ends as a status other than 0 or 1 instead of stalling the test.
int render(const std::string& in, const std::string& out)
{
    // The command runs in the output's folder; the first test finds dxf.log there. Each path is
    // put in single quotes.
    const std::string command = "cd '" + std::filesystem::path(out).parent_path().string() + "' && "
        + "timeout -s KILL 20 " + std::string(NESTIVA_BINARY_DIR) + "/bin/dxf_render '" + in + "' '" + out
        + "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    // The status is -1 when the shell itself did not exit normally.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The folder is named by process id and removed with all its contents when the test ends.
struct Scratch {
    Scratch() : dir(std::filesystem::temp_directory_path() / ("dxf_render_test_" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(dir);
    }
    ~Scratch() { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

} // namespace

TEST(DxfRender, DrawsTheFixtureIntoAPicture)
{
    Scratch s;
    const std::string png = (s.dir / "room.png").string();
    ASSERT_EQ(render(std::string(NESTIVA_TEST_DATA) + "/dxf/r14_ac1014.dxf", png), 0);
    QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(1600, 1200));
    int drawn = 0;
    // Every second pixel is sampled in each direction, 800 × 600 = 480000 samples, and more than
    // 500 must be non-white.
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            drawn += image.pixel(x, y) != qRgb(255, 255, 255);
    EXPECT_GT(drawn, 500);
    EXPECT_TRUE(std::filesystem::exists(s.dir / "dxf.log"));
}

TEST(DxfRender, ExitsNonZeroWhenTheFileCannotBeLoaded)
{
    Scratch s;
    // A file that cannot be loaded must give exit 1 and leave no PNG.
    EXPECT_EQ(render("/nonexistent/none.dxf", (s.dir / "x.png").string()), 1);
    EXPECT_FALSE(std::filesystem::exists(s.dir / "x.png"));
}

TEST(DxfRender, RefusesAFolderAFifoAndACutFileWithinBoundedTime)
{
    Scratch s;
    // A folder and a FIFO with no writer are given names ending in .dxf; reading the FIFO would
    // block, and the timeout in render() bounds that.
    std::filesystem::create_directories(s.dir / "folder.dxf");
    ASSERT_EQ(mkfifo((s.dir / "pipe.dxf").c_str(), 0600), 0);
    {
        std::ofstream cut(s.dir / "cut.dxf");
        // The text stops in the middle of a group ("LI"), so the file is cut short.
        cut << "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n5\n21\n5\n0\nLI";
    }
    for (const char* name : {"folder.dxf", "pipe.dxf", "cut.dxf"}) {
        EXPECT_EQ(render((s.dir / name).string(), (s.dir / "x.png").string()), 1) << name;
        EXPECT_FALSE(std::filesystem::exists(s.dir / "x.png")) << name;
    }
}
