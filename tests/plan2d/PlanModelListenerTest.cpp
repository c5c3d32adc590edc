// What a listener hears of the plan's changes: each edit reports the walls,
// corners and openings it touched, in order; a replaced plan says so once; a
// removed listener and a copy of the model hear nothing.
#include "plan2d/PlanModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Logs each callback as a tag, where + is added, ~ is changed and - is removed. Opening tags name
// the wall id and then the serial.
class RecordingListener : public PlanModelListener
{
public:
    std::vector<std::string> heard;

    void wallAdded(int w) override { heard.push_back("wall+" + std::to_string(w)); }
    void wallChanged(int w) override { heard.push_back("wall~" + std::to_string(w)); }
    void wallRemoved(int w) override { heard.push_back("wall-" + std::to_string(w)); }
    void cornerAdded(int c) override { heard.push_back("corner+" + std::to_string(c)); }
    void cornerChanged(int c) override { heard.push_back("corner~" + std::to_string(c)); }
    void cornerRemoved(int c) override { heard.push_back("corner-" + std::to_string(c)); }
    void openingAdded(int w, int s) override { heard.push_back("opening+" + std::to_string(w) + "/" + std::to_string(s)); }
    void openingChanged(int w, int s) override { heard.push_back("opening~" + std::to_string(w) + "/" + std::to_string(s)); }
    void openingRemoved(int w, int s) override { heard.push_back("opening-" + std::to_string(w) + "/" + std::to_string(s)); }
    void planReplaced() override { heard.push_back("replaced"); }

    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        // Swapping empties heard, so each check sees only the events since the previous take().
        out.swap(heard);
        return out;
    }
};

using Heard = std::vector<std::string>;

TEST(PlanModelListener, EditsReportWhatTheyTouched)
{
    PlanModel plan;
    RecordingListener listener;
    plan.addListener(&listener);

    const int wall = plan.addWallBetween({0, 0}, {400, 0}, 12, 175);
    // Both corners are added and then each changed before the wall is announced, so the wall event
    // comes last.
    EXPECT_EQ(listener.take(), (Heard{"corner+0", "corner+1", "corner~0", "corner~1", "wall+0"}));
    EXPECT_EQ(plan.addWallBetween({0, 0}, {400, 0}, 12, 175), wall) << "an existing wall is no change";
    EXPECT_EQ(listener.take(), Heard{});

    plan.setWallHeight(wall, 200);
    plan.setWallThickness(wall, 24);
    plan.setWallHeight(7, 200); // no such wall
    // The unknown wall 7 fires nothing; only the two real edits are heard.
    EXPECT_EQ(listener.take(), (Heard{"wall~0", "wall~0"}));

    PlanWindow* window = plan.addWindowRecord(wall, 200, 0, 60, 24, 1, 0);
    ASSERT_NE(window, nullptr);
    const int serial = window->serial;
    const int other = plan.addWallBetween({400, 0}, {400, 300}, 12, 175);
    // Drops the events from adding the window and the second wall, so only the move and the
    // removal are compared.
    listener.take();
    plan.moveWindowToWall(serial, other);
    plan.removeWindowRecord(plan.findWindow(serial));
    // After the move, both opening events name wall 1, the wall the window was moved to.
    EXPECT_EQ(listener.take(), (Heard{"opening~1/" + std::to_string(serial), "opening-1/" + std::to_string(serial)}));

    plan.removeWall(other);
    // The shared corner 1 loses a link, the free corner 2 goes, and then the wall goes.
    EXPECT_EQ(listener.take(), (Heard{"corner~1", "corner-2", "wall-1"}));
}

TEST(PlanModelListener, ReplacedPlansAndRemovedListeners)
{
    PlanModel plan;
    RecordingListener listener;
    plan.addListener(&listener);
    // A second add of the same listener is ignored, which is why each replacement below is heard
    // once.
    plan.addListener(&listener); // once only
    plan.addWallBetween({0, 0}, {400, 0}, 12, 175);
    const PlanSnapshot before = plan.snapshot();
    listener.take();

    plan.restore(before);
    plan.clear();
    // restore and clear each report a single planReplaced, not the per-item events.
    EXPECT_EQ(listener.take(), (Heard{"replaced", "replaced"}));

    // The copy carries no listeners, so its edits reach nobody.
    PlanModel copy = plan;
    copy.addWallBetween({0, 0}, {100, 0}, 12, 175);
    EXPECT_EQ(listener.take(), Heard{}) << "a copy starts without listeners";

    plan.removeListener(&listener);
    plan.addWallBetween({0, 0}, {100, 0}, 12, 175);
    EXPECT_EQ(listener.take(), Heard{});
}

} // namespace
