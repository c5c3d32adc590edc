// Plan text file: the exact bytes written, a round trip, C-locale numbers under
// a comma-decimal locale, and malformed files that must leave the plan as it
// was.
#include "plan2d/PlanFile.h"

#include "PlanTestUtil.h"

#include <gtest/gtest.h>

#include "tests/support/CommaLocale.h"
#include "tests/support/TempFolder.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <locale>
#include <algorithm>
#include <vector>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Names and sizes of everything under `root`, to show a refused read wrote nothing.
std::vector<std::string> folderListing(const std::string& root)
{
    // Collects one entry per path as "path size", with "-" for anything that is not a regular
    // file, so a file that appears, disappears or changes size makes two listings differ.
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root))
        out.push_back(e.path().string() + " " +
                      (e.is_regular_file() ? std::to_string(e.file_size()) : std::string("-")));
    // Directory iteration order is unspecified, so the entries are sorted before two listings are
    // compared.
    std::sort(out.begin(), out.end());
    return out;
}

// One wall and one door in the exact text the writer produces: a header line, the counts of walls,
// windows and doors (1 0 1), the wall's index, ends, thickness and height, then the door's index,
// wall index, centre, direction, two widths, height and two flags, all with six decimals.
const char* const kExample = "1 2 3\n"
                             "1 0 1\n"
                             "0 0.000000 0.000000 250.000000 0.000000 20.000000 175.000000\n"
                             "0 0 125.000000 0.000000 1.000000 0.000000 56.250000 56.250000 "
                             "131.250000 1 1\n";

// Builds in memory the plan that kExample describes, so a test can compare the text written with
// the bytes expected.
PlanModel examplePlan()
{
    PlanModel plan;
    const int w = givenWall(plan, 0, 0, 250, 0, 20, 175);
    plan.addDoorRecord(w, 125, 0, 56.25f, 56.25f, 1, 0)->height = 131.25f;
    return plan;
}

class PlanFileTest : public ::testing::Test
{
protected:
    std::string path(const std::string& name) const { return dir_.file(name); }

    // Writes in binary so the bytes land exactly as given, including the CR LF cases. The
    // temporary stream is closed at the end of its statement, so the returned path already holds
    // the full text.
    std::string givenFile(const std::string& name, const std::string& text) const
    {
        std::ofstream(path(name), std::ios::binary) << text;
        return path(name);
    }

    static std::string contents(const std::string& p)
    {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    // The fixture is built anew for each test, so every test starts with its own empty folder.
    TempFolder dir_;
};

TEST_F(PlanFileTest, WritesTheExampleByteForByte)
{
    EXPECT_EQ(planText(examplePlan()), kExample);
    ASSERT_TRUE(savePlanFile(examplePlan(), path("plan.txt")));
    EXPECT_EQ(contents(path("plan.txt")), kExample);
}

// Walls get ids in the order they are drawn, so the kept walls are 3, 7 and 9, with ids 0–2, 4–6
// and 8 taken by spares. The spares are short vertical walls at x = -1000, -1100 and so on, far
// from the kept walls, so they share no corner with them.
TEST_F(PlanFileTest, WrittenPlanReadsBackEqual)
{
    PlanModel plan;
    // Walls with ids 3, 7 and 9: the others are drawn and removed.
    float spare = -1000;
    auto spareWalls = [&](int n) {
        for (int i = 0; i < n; ++i, spare -= 100)
            givenWall(plan, spare, 0, spare, 50);
    };
    spareWalls(3);
    givenWall(plan, 0, 0, 300, 0, 20, 175);
    spareWalls(3);
    givenWall(plan, 300, 0, 300, 200, 15.5f, 180);
    spareWalls(1);
    givenWall(plan, 300, 200, 0.25f, 200.125f, 20, 175);
    for (int id : {0, 1, 2, 4, 5, 6, 8})
        plan.removeWall(id);
    // The walls map is ordered by id, so its first key confirms that removal left 3 as the lowest
    // id.
    ASSERT_EQ(plan.walls().begin()->first, 3);
    PlanWindow* w = plan.addWindowRecord(7, 300, 100, 40, 15.5f, 0, 1);
    w->height = 60;
    w->sill = 90.75f;
    PlanDoor* d = plan.addDoorRecord(3, 100, 0, 56, 57, -1, 0);
    d->height = 131;
    d->side = 0;
    plan.addDoorRecord(9, 150, 200, 50, 50, 1, 0)->height = 120;

    ASSERT_TRUE(savePlanFile(plan, path("plan.txt")));
    PlanModel back;
    ASSERT_TRUE(loadPlanFile(back, path("plan.txt")));
    // The texts match even though the ids went from 3, 7, 9 to 0, 1, 2, so the file stores wall
    // positions rather than ids. The door on wall 3 returns on wall 0 and the window on wall 7
    // returns on wall 1.
    EXPECT_EQ(planText(back), planText(plan));
    EXPECT_EQ(wallLines(back), wallLines(plan));
    EXPECT_EQ(back.walls().begin()->first, 0);
    EXPECT_EQ(back.walls().rbegin()->first, 2);
    EXPECT_EQ(back.getWall(0).doors.front().side, 0);
    EXPECT_EQ(back.getWall(0).doors.front().width2, 57.f);
    EXPECT_EQ(back.getWall(1).windows.front().sill, 90.75f);
    // The walls share their corners again.
    EXPECT_EQ(back.corners().size(), 4u);
}

// The comma locale lives only inside the block, so it is restored before the checks below;
// `loaded` carries the result out. Both the writing and the reading run while the locale is in
// force.
TEST_F(PlanFileTest, NumbersIgnoreTheUserLocale)
{
    bool loaded = false;
    PlanModel back;
    {
        ScopedCommaLocale comma;
        if (!comma.active())
            GTEST_SKIP() << "no comma-decimal locale available";
        // Shows that printf-style formatting really uses the comma, so a writer or reader that
        // followed the locale would fail this test.
        char probe[16];
        std::snprintf(probe, sizeof probe, "%.1f", 2.5);
        EXPECT_STREQ(probe, "2,5"); // the locale is in force

        EXPECT_EQ(planText(examplePlan()), kExample);
        loaded = loadPlanFile(back, givenFile("plan.txt", kExample));
    }
    ASSERT_TRUE(loaded);
    EXPECT_EQ(planText(back), kExample);
}

// Every case starts from the example plan with an extra outline. Besides the text, the checks
// cover the next wall id (1, since the example holds only wall 0) and the outline count, so a
// failed read must not reset any of them.
TEST_F(PlanFileTest, MalformedFilesLeaveThePlanUnchanged)
{
    const std::string wall = "0 0 0 250 0 20 175\n";
    struct Case
    {
        const char* name;
        std::string text;
    } cases[] = {
        {"empty file", ""},
        {"wall index out of order", "1 2 3\n1 0 0\n1 0 0 250 0 20 175\n"},
        {"truncated wall line", "1 2 3\n1 0 0\n0 0 0 250 0 20\n"},
        {"fewer walls than counted", "1 2 3\n2 0 0\n" + wall},
        {"opening index out of order", "1 2 3\n1 1 0\n" + wall + "3 0 50 0 1 0 40 20 60 80\n"},
        {"window on a wall out of range", "1 2 3\n1 1 0\n" + wall + "0 1 50 0 1 0 40 20 60 80\n"},
        {"door on a negative wall", "1 2 3\n1 0 1\n" + wall + "0 -1 50 0 1 0 40 40 60 1 1\n"},
        {"negative count", "1 2 3\n1 -1 0\n" + wall},
        {"absurd count", "1 2 3\n2000000000 0 0\n" + wall},
        {"count too large for a number", "1 2 3\n99999999999 0 0\n" + wall},
        {"not a number", "1 2 3\n1 0 0\n0 0 0 abc 0 20 175\n"},
        {"number with trailing junk", "1 2 3\n1 0 0\n0 0 0 250x 0 20 175\n"},
        {"nan", "1 2 3\n1 0 0\n0 0 0 nan 0 20 175\n"},
        {"infinity", "1 2 3\n1 0 0\n0 0 0 250 0 inf 175\n"},
        {"float out of range", "1 2 3\n1 0 0\n0 0 0 1e39 0 20 175\n"},
        {"header not numbers", "a b c\n1 0 0\n" + wall},
        {"door flags missing", "1 2 3\n1 0 1\n" + wall + "0 0 50 0 1 0 40 40 60 1\n"},
    };
    for (const Case& c : cases) {
        PlanModel plan = examplePlan();
        plan.outlines()[0] = {{1, 2, 3, 4}};
        const std::string before = planText(plan);
        PlanReadResult detail;
        EXPECT_FALSE(loadPlanFile(plan, givenFile("bad.txt", c.text), &detail)) << c.name;
        EXPECT_FALSE(detail.message.empty()) << c.name;
        EXPECT_EQ(planText(plan), before) << c.name;
        EXPECT_EQ(plan.nextWallId(), 1) << c.name;
        EXPECT_EQ(plan.outlines().size(), 1u) << c.name;
    }
    // The detail argument is optional; a missing file fails without one too.
    PlanModel plan = examplePlan();
    EXPECT_FALSE(loadPlanFile(plan, path("missing.txt")));
    EXPECT_EQ(planText(plan), kExample);
}

// Values a house cannot have are refused where they are read, like a line
// that does not read: the plan stays as it was and the reason names the line.
// Values at the bounds still read, and a plan holding one beyond them is not
// written (it would not read back).
TEST_F(PlanFileTest, ValuesBeyondThePlanLimitsAreRefusedLikeUnreadableLines)
{
    const std::string wall = "0 0 0 250 0 20 175\n";
    struct Case
    {
        const char* name;
        std::string text;
        int line;
    } cases[] = {
        {"wall end far away", "1 2 3\n1 0 0\n0 0 0 1000001 0 20 175\n", 3},
        {"huge wall height", "1 2 3\n1 0 0\n0 0 0 250 0 20 1e30\n", 3},
        {"negative thickness", "1 2 3\n1 0 0\n0 0 0 250 0 -20 175\n", 3},
        {"negative height", "1 2 3\n1 0 0\n0 0 0 250 0 20 -1\n", 3},
        {"window centre far away", "1 2 3\n1 1 0\n" + wall + "0 0 -3e9 0 1 0 40 20 60 80\n", 4},
        {"window direction huge", "1 2 3\n1 1 0\n" + wall + "0 0 50 0 1e20 0 40 20 60 80\n", 4},
        {"window width huge", "1 2 3\n1 1 0\n" + wall + "0 0 50 0 1 0 3e38 20 60 80\n", 4},
        {"window negative sill", "1 2 3\n1 1 0\n" + wall + "0 0 50 0 1 0 40 20 60 -80\n", 4},
        {"door height huge", "1 2 3\n1 0 1\n" + wall + "0 0 50 0 1 0 40 40 2147483648 1 1\n", 4},
        {"door negative width", "1 2 3\n1 0 1\n" + wall + "0 0 50 0 1 0 -40 40 60 1 1\n", 4},
        {"too many walls", "1 2 3\n10001 0 0\n" + wall, 2},
        {"too many doors", "1 2 3\n1 0 10001\n" + wall, 2},
        {"minus nan", "1 2 3\n1 0 0\n0 0 0 -nan 0 20 175\n", 3},
        {"INF in capitals", "1 2 3\n1 0 0\n0 0 0 250 0 20 INF\n", 3},
        {"minus infinity spelt out", "1 2 3\n1 0 0\n0 -infinity 0 250 0 20 175\n", 3},
    };
    for (const Case& c : cases) {
        PlanModel plan = examplePlan();
        PlanReadResult detail;
        EXPECT_FALSE(loadPlanFile(plan, givenFile("bad.txt", c.text), &detail)) << c.name;
        EXPECT_EQ(detail.line, c.line) << c.name << ": " << detail.message;
        EXPECT_FALSE(detail.message.empty()) << c.name;
        EXPECT_EQ(planText(plan), kExample) << c.name;
    }

    // Everything here sits exactly at a bound: ends at ±1000000, direction components at ±2000000,
    // height and sizes at 10000, and a zero thickness and a zero door width. Only the values just
    // past these bounds are refused above.
    const std::string atTheBounds = "1 2 3\n1 1 1\n0 -1000000 0 1000000 0 0 10000\n"
                                    "0 0 0 0 2000000 -2000000 10000 10000 10000 10000\n"
                                    "0 0 5 0 1 0 0 10000 10000 1 1\n";
    PlanModel plan;
    ASSERT_TRUE(loadPlanFile(plan, givenFile("bounds.txt", atTheBounds)));
    // The first 12 characters are the header and the counts line (6 each), so "1 1 1" shows that
    // the wall, the window and the door were all kept.
    EXPECT_EQ(planText(plan).substr(0, 12), "1 2 3\n1 1 1\n");

    // A height of 1e5 is past the 10000 bound. writePlan must fail before emitting anything, so
    // the stream stays empty rather than holding a partial plan.
    PlanModel beyond = examplePlan();
    beyond.findWall(0)->height = 1e5f;
    std::ostringstream out;
    EXPECT_FALSE(writePlan(beyond, out));
    EXPECT_EQ(out.str(), "");
}

// Paths that are not a readable regular file: refused without blocking or
// throwing, the plan left as it was and the folder holding the path unchanged.
TEST_F(PlanFileTest, PathsThatAreNotPlanFilesAreRefused)
{
    // A folder that merely has a file's name, and a POSIX named pipe, which could block an open
    // for reading while no writer is attached.
    fs::create_directory(path("folder.txt"));
    ASSERT_EQ(::mkfifo(path("fifo.txt").c_str(), 0600), 0);
    givenFile("empty.txt", "");
    struct Case
    {
        const char* name;
        std::string file;
    } cases[] = {
        {"folder", "folder.txt"},
        {"fifo", "fifo.txt"},
        {"missing", "missing.txt"},
        {"empty file", "empty.txt"},
    };
    for (const Case& c : cases) {
        // The listing is taken per case, so a read that created or changed anything in the folder
        // fails that case.
        const auto before = folderListing(dir_.path());
        PlanModel plan = examplePlan();
        PlanReadResult detail;
        EXPECT_FALSE(loadPlanFile(plan, path(c.file), &detail)) << c.name;
        EXPECT_FALSE(detail.message.empty()) << c.name;
        EXPECT_EQ(planText(plan), kExample) << c.name;
        EXPECT_EQ(folderListing(dir_.path()), before) << c.name;
    }
}

// wallLines renders each wall as "x1,y1-x2,y2/thickness". In the first case the second wall starts
// at 100.4,0.3, within 0.5 of 100,0, so it joins that corner and is listed from 100,0. In the
// second, wall 0 is about 0.22 long and is dropped along with window 0, yet window 1, which names
// wall index 1, still lands on the wall that was kept.
TEST_F(PlanFileTest, ReadingTable)
{
    struct Case
    {
        const char* name;
        std::string text;
        Lines walls;
        std::size_t windows, doors;
    } cases[] = {
        {"ends within 0.5 share a corner, CR LF lines",
         "1 2 3\r\n2 0 0\r\n0 0 0 100 0 20 175\r\n1 100.4 0.3 100 100 20 175\r\n",
         {"0,0-100,0/20", "100,0-100,100/20"}, 0, 0},
        {"a zero-length wall is skipped with its openings, later indexes still hold",
         "1 2 3\n2 2 0\n0 5 5 5.2 5.1 20 175\n1 0 0 100 0 20 175\n"
         "0 0 5 5 1 0 1 20 60 80\n1 1 50 0 1 0 40 20 60 80\n",
         {"0,0-100,0/20"}, 1, 0},
        {"two doors, no window", "1 2 3\n2 0 2\n0 0 0 100 0 20 175\n1 100 0 100 100 20 175\n"
         "0 0 50 0 1 0 40 40 150 1 1\n1 1 100 50 0 1 40 40 150 0 1\n",
         {"0,0-100,0/20", "100,0-100,100/20"}, 0, 2},
    };
    for (const Case& c : cases) {
        PlanModel plan;
        ASSERT_TRUE(loadPlanFile(plan, givenFile("plan.txt", c.text))) << c.name;
        EXPECT_EQ(wallLines(plan), c.walls) << c.name;
        std::size_t windows = 0, doors = 0;
        for (const auto& [id, w] : plan.walls()) {
            windows += w.windows.size();
            doors += w.doors.size();
        }
        EXPECT_EQ(windows, c.windows) << c.name;
        EXPECT_EQ(doors, c.doors) << c.name;
    }
}

// The flag fields read "1 2": side becomes 1 and facing stays 0, since only the value 1 sets a
// flag.
TEST_F(PlanFileTest, DoorFlagsReadSetOnlyForOne)
{
    PlanModel plan;
    ASSERT_TRUE(loadPlanFile(plan, givenFile("plan.txt", "1 2 3\n1 0 1\n0 0 0 250 0 20 175\n"
                                                         "0 0 125 0 1 0 56 56 131 1 2\n")));
    const PlanDoor d = plan.getWall(0).doors.front(); // getWall returns a copy
    EXPECT_EQ(d.side, 1);
    EXPECT_EQ(d.facing, 0);
}

// A plan with no wall is refused before the file is opened, so the stored text survives.
TEST_F(PlanFileTest, SavingNeverDestroysTheStoredPlan)
{
    const std::string p = givenFile("plan.txt", kExample);
    EXPECT_FALSE(savePlanFile(PlanModel{}, p)); // no wall: the file is not touched
    EXPECT_EQ(contents(p), kExample);

    PlanModel other;
    givenWall(other, 0, 0, 10, 0);
    ASSERT_TRUE(savePlanFile(other, p));
    EXPECT_EQ(contents(p), planText(other));
    // After a successful save the folder holds only plan.txt, so nothing written along the way is
    // left behind.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir_.path()))
        ++files;
    EXPECT_EQ(files, 1u); // no temporary left behind

    // Saving into a folder that does not exist reports failure.
    EXPECT_FALSE(savePlanFile(other, path("no-such-folder/plan.txt")));
}

} // namespace
