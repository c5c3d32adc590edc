// Golden pictures of a small plan (two rooms, a door, a window) over a
// hand-made DXF underlay, and of the marks drawn over a redraw: the wall
// being drawn with its label, a selected wall with handles and dimensions,
// an opening preview, the three snap marks and the guides.
#include "plan2d/doc/I2DSceneDraw.h"

#include "tests/plan2d/doc/DocTestUtil.h"
#include "tests/plan2d/doc/PictureCompare.h"

#include <gtest/gtest.h>

namespace {

TEST(PlanPicture, TwoRoomsOverTheirDrawing)
{
    ScopedWorkingFolder folder;
    DocFixture f;
    ASSERT_TRUE(f.doc.loadPlanFile(fixture("two_rooms.txt")));
    f.doc.setPan(-320, -200); // the drawing's centre on the plan's origin
    ASSERT_TRUE(f.doc.loadCadUnderlay(fixture("two_rooms.dxf")));
    f.doc.setPan(-320, -200); // the drawing follows the pan
    f.doc.setUnderlayPan(-320, -200);
    f.doc.draw();
    expectMatchesGolden(f.picture.image(), "two_rooms_underlay");
}

TEST(PlanPicture, MarksOverAZoomedPlan)
{
    DocFixture f;
    ASSERT_TRUE(f.doc.loadPlanFile(fixture("two_rooms.txt")));
    f.doc.setZoom(1.25f);
    // The label reads 1.92米: 120 plan units, not the 150 pixels they span.
    f.doc.drawWallStep({-300, 150}, {-180, 150}, 20, false);
    f.doc.drawSnapMark(1, f.pixel(-225, 100));
    f.doc.drawSnapMark(2, f.pixel(100, 100));
    f.doc.drawSnapMark(3, f.pixel(225, 160));
    f.doc.drawGuides(-1, f.pixel(225, 160));
    f.doc.drawWallDimensions(1);
    expectMatchesGolden(f.picture.image(), "two_rooms_marks");

    f.doc.highlightWall(3);
    f.doc.drawWallDimensions(3);
    f.doc.highlightWindow(f.doc.plan().getWall(0).windows.front().serial);
    expectMatchesGolden(f.picture.image(), "two_rooms_selection");

    ASSERT_TRUE(f.doc.placeDoor(f.pixel(150, -95), false));
    expectMatchesGolden(f.picture.image(), "two_rooms_door_preview");
}

} // namespace
