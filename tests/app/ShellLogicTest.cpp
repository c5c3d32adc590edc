// Shell logic without windows: the resource in a command line, picture file
// names, the tips file, the walk step and the working folder.
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include "app/ImageFileName.h"
#include "app/StartResource.h"
#include "app/ToolTips.h"
#include "input/VirtualKeys.h"
#include "tests/support/TempFolder.h"
#include "app/WalkStep.h"
#include "app/WorkingFolder.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace fs = std::filesystem;

// The two readers differ on trailing slashes: the first keeps them and the hand-over strips them,
// so "chair//" stays "chair//" in one and becomes "chair" in the other.
TEST(StartResource, TakesTheNameFromBothUrlForms)
{
    struct Case
    {
        const char* line;
        const char* start;    // the first instance's command line
        const char* handOver; // the same handed over by a second instance
    } cases[] = {
        {"\"nvsx:chair01\"", "chair01", "chair01"},
        {"nvsx:chair01", "chair01", "chair01"},
        {"  NVSX:sofa  ", "sofa", "sofa"},
        {"\"nvsx:chair/\"", "chair/", "chair"},
        {"nvsx:chair//", "chair//", "chair"},
        // Digits, punctuation and non-ASCII letters are part of a name.
        {"nvsx:bed-2", "bed-2", "bed-2"},
        {"nvsx:床", "床", "床"},
        {"nvsx:/", "/", ""},
        {"\"nvsx:\"", "", ""},         // no name
        {"nvsx", "", ""},              // too short
        {"\"", "", ""},
        {"", "", ""},
        {"http://x/y", "", ""},        // another scheme
        {"\"nvsx:a\" \"nvsx:b\"", "", ""}, // two URLs is no URL
    };
    for (const Case& c : cases) {
        // The input line is streamed into each failure message, so a failing case names itself.
        EXPECT_EQ(resourceFromCommandLine(c.line), c.start) << c.line;
        EXPECT_EQ(resourceFromHandOver(c.line), c.handOver) << c.line;
    }
}

// Only png, jpg and jpeg in any case keep their extension. Anything else, gif included, or a bare
// trailing dot, is rewritten to .bmp and encoded as BMP.
TEST(ImageFileName, ExtensionOfTheFileNameChoosesTheEncoder)
{
    struct Case
    {
        const char* path;
        const char* amended;
        ImageFormat format;
    } cases[] = {
        {"shot", "shot.bmp", ImageFormat::Bmp},
        {"shot.", "shot.bmp", ImageFormat::Bmp},
        {"shot.PNG", "shot.PNG", ImageFormat::Png},
        {"a.jpg", "a.jpg", ImageFormat::Jpeg},
        {"a.JPEG", "a.JPEG", ImageFormat::Jpeg},
        {"a.gif", "a.bmp", ImageFormat::Bmp},
        {"/home/u/my.pics/shot", "/home/u/my.pics/shot.bmp", ImageFormat::Bmp},
        {"/home/u/my.pics/shot.gif", "/home/u/my.pics/shot.bmp", ImageFormat::Bmp},
        {"/home/u/v1.2/a.png", "/home/u/v1.2/a.png", ImageFormat::Png},
        {"screen_pic_print.bmp", "screen_pic_print.bmp", ImageFormat::Bmp},
    };
    for (const Case& c : cases) {
        // chooseImageEncoder amends the path in place, so each case works on a copy.
        std::string path = c.path;
        EXPECT_EQ(chooseImageEncoder(path), c.format) << c.path;
        EXPECT_EQ(path, c.amended) << c.path;
    }
}

TEST(ImageFileName, CaptureNameGetsTheFilterExtensionOnlyWithoutADot)
{
    // Filter 1, 2 and 3 choose bmp, png and jpeg; any other filter, such as 9, falls back to bmp.
    EXPECT_EQ(captureFileName("/tmp/shot", 1), "/tmp/shot.bmp");
    EXPECT_EQ(captureFileName("/tmp/shot", 2), "/tmp/shot.png");
    EXPECT_EQ(captureFileName("/tmp/shot", 3), "/tmp/shot.jpeg");
    EXPECT_EQ(captureFileName("/tmp/shot", 9), "/tmp/shot.bmp");
    // An existing extension wins even when the filter asks for another format.
    EXPECT_EQ(captureFileName("/tmp/shot.png", 3), "/tmp/shot.png");
    // A dot in a folder name does not count as the file's extension.
    EXPECT_EQ(captureFileName("/tmp/my.dir/shot", 2), "/tmp/my.dir/shot.png");
}

TEST(ToolTips, ReadsEntriesAndSkipsBadOnes)
{
    // Each entry is an "index count" line followed by count text lines joined with newlines. "-1
    // 0" ends reading, so entry 6 after it is never read. Entries 25 and -7 are skipped, while 20
    // is read, and a trailing \r is dropped.
    std::istringstream in("0 2\n绘制房型\n第二行\n"
                          "25 1\nnot a button\n"    // index outside the buttons: skipped with its line
                          "3 1\n打印\n"
                          "-7 1\nnegative index\n"
                          "20 1\nread, not used\n"
                          "4 999999\n"               // absurd count: the entry is skipped
                          "5 1\r\nwindows line\r\n"
                          "-1 0\n"
                          "6 1\nafter the end\n");
    ToolTips tips;
    tips.parse(in);
    EXPECT_EQ(tips.tip(0), "绘制房型\n第二行");
    EXPECT_EQ(tips.tip(3), "打印");
    EXPECT_EQ(tips.tip(20), "read, not used");
    EXPECT_EQ(tips.tip(4), "");
    EXPECT_EQ(tips.tip(5), "windows line");
    EXPECT_EQ(tips.tip(6), "");
    EXPECT_EQ(tips.tip(25), "");
}

TEST(ToolTips, EndOfFileEndsReadingWithoutTheClosingEntry)
{
    // Count 3 with one line: reading stops at end of file, and the entry keeps the line it got.
    std::istringstream in("1 3\nonly one line\n");
    ToolTips tips;
    tips.parse(in);
    EXPECT_EQ(tips.tip(1), "only one line");

    ToolTips missing;
    EXPECT_FALSE(missing.load("/nonexistent/tips.dat"));
}

// A folder or FIFO (which must not block) where tips.dat is expected is not
// opened; an empty file opens and gives no tips.
TEST(ToolTips, PathsThatAreNotATipsFile)
{
    TempFolder dir;
    std::filesystem::create_directory(dir.file("folder.dat"));
    // The test stops if the FIFO cannot be made, since the load below must not block on it.
    ASSERT_EQ(::mkfifo(dir.file("fifo.dat").c_str(), 0600), 0);
    for (const char* name : {"folder.dat", "fifo.dat", "missing.dat"}) {
        ToolTips tips;
        EXPECT_FALSE(tips.load(dir.file(name))) << name;
        EXPECT_EQ(tips.tip(0), "") << name;
    }
    ToolTips empty;
    // An empty file loads successfully but yields no tips.
    EXPECT_TRUE(empty.load(dir.write("empty.dat", "")));
    EXPECT_EQ(empty.tip(0), "");
}

TEST(ToolTips, ShippedFileGivesEveryPictureButtonATip)
{
    ToolTips tips;
    // The media folder comes from the build. Indices 0 through 16 must each have a non-empty tip.
    ASSERT_TRUE(tips.load(std::string(NESTIVA_MEDIA_DIR) + "/tips.dat"));
    for (int i = 0; i < 17; ++i)
        EXPECT_FALSE(tips.tip(i).empty()) << i;
}

TEST(WalkStep, KeysGiveTheMove)
{
    // W moves at the fast speed and the arrows at the normal one, both scaled by factor. With two
    // keys each axis gets half, so W+D gives fast/2, and DOWN+LEFT at 0.5 gives slow/4.
    const double fast = WalkStep::kFastSpeed, slow = WalkStep::kSpeed;
    struct Case
    {
        std::set<int> keys;
        double factor;
        bool moves;
        double dx, dz;
    } cases[] = {
        {{}, 1, false, 0, 0},
        {{'W'}, 1, true, 0, -fast},
        {{vk::UP}, 2, true, 0, -2 * slow},
        {{'S'}, 1, true, 0, slow},
        {{'W', 'S'}, 1, true, 0, 0},           // forward and back cancel, the loop goes on
        {{'A'}, 1, true, -slow, 0},
        {{vk::RIGHT}, 1, true, slow, 0},
        {{'W', 'D'}, 1, true, fast / 2, -fast / 2},
        {{vk::DOWN, vk::LEFT}, 0.5, true, -slow / 4, slow / 4},
        {{'Q'}, 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        // Starting at 9 shows that compute overwrites both values even when nothing moves.
        double dx = 9, dz = 9;
        const bool moves = WalkStep::compute([&](int k) { return c.keys.count(k) != 0; }, c.factor, dx, dz);
        EXPECT_EQ(moves, c.moves);
        EXPECT_DOUBLE_EQ(dx, c.dx);
        EXPECT_DOUBLE_EQ(dz, c.dz);
    }
}

TEST(WorkingFolder, SeedsMissingFilesAndKeepsTheUsers)
{
    // The process id keeps parallel runs apart, and the root is removed first to clear leftovers.
    const fs::path root = fs::temp_directory_path() / ("nestiva_seed_" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "media/res");
    std::ofstream(root / "media/Main.cfg") << "shipped";
    std::ofstream(root / "media/res/a.BMP") << "picture";
    fs::create_directories(root / "work");
    // The user's edited Main.cfg must survive seeding, while a.BMP, missing from work, must be
    // copied in.
    std::ofstream(root / "work/Main.cfg") << "edited by the user";

    ASSERT_TRUE(WorkingFolder::seed((root / "work").string(), (root / "media").string()));
    std::ifstream kept(root / "work/Main.cfg");
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "edited by the user");
    EXPECT_TRUE(fs::exists(root / "work/res/a.BMP"));
    fs::remove_all(root);
}
