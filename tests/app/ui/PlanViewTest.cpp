// The plan view, offscreen: the context menu picked by what was
// right-clicked, the size commands through the length dialog, and the saved
// picture.
#include "app/ui/C2DHomeView.h"
#include "plan2d/doc/I2DScene.h"
#include "plan2d/ui/C2DHousePropertySetDlg.h"
#include "plan2d/ui/CLengthPropertyDlg.h"
#include "platform/win/MessageBox.h"
#include "platform/win_gui/ClientPicture.h"
#include "platform/win_gui/DialogRunner.h"
#include "scene3d/ISceneMag.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {

// A plan view over the scene manager's plan scene: a wall (100,300)-(500,300)
// with a 0.9 m high window at 200 and a door at 400; zoom 1, no pan.
struct ViewFixture
{
    // The view is shown and its events processed before pan and zoom are reset and the plan is
    // built. With zoom 1 and no pan, world and window coordinates coincide, so the tests can click
    // at the wall's own world y of 300.
    ViewFixture() : view(nullptr)
    {
        view.resize(800, 600);
        view.show();
        QApplication::processEvents();
        scene().document().setPan(0, 0);
        scene().document().setZoom(1.f);
        PlanModel& plan = scene().document().plan();
        const int c1 = plan.addCorner(100, 300), c2 = plan.addCorner(500, 300);
        const int wall = plan.addWall(c1, c2, 20.f, 175.f);
        PlanWindow* w = plan.addWindowRecord(wall, 200, 300, 62.5f, 20, 1, 0);
        // Heights are plan units at 62.5 per metre, as the length dialog test shows: 56.25 is
        // offered as 0.9, and 1.2 comes back as 75.
        w->height = 56.25f;
        w->sill = 50;
        plan.addDoorRecord(wall, 400, 300, 56.25f, 56.25f, 1, 0)->height = 131.25f;
        scene().document().draw();
        // Replaces the real context menu with a recorder. Each menu's title is logged and `chosen`
        // is returned as the picked command, so a test chooses an item by setting `chosen` before
        // the right click.
        C2DHomeView::setPopupRunner([this](QMenu& menu, const QPoint&) {
            shownMenus.push_back(menu.title().toStdString());
            return chosen;
        });
    }
    ~ViewFixture()
    {
        // Both hooks are global and capture this fixture or a test's locals, so they are cleared
        // before those are gone.
        C2DHomeView::setPopupRunner(nullptr);
        setDialogRunner(nullptr);
    }
    I2DScene& scene() { return mag.get2DScene(); }
    // The cursor is moved first, then pressed and released at the same point. With no move between
    // press and release this is a click, not the right drag that pans.
    void rightClick(int x, int y)
    {
        QTest::mouseMove(&view, {x, y});
        QTest::mousePress(&view, Qt::RightButton, {}, {x, y});
        QTest::mouseRelease(&view, Qt::RightButton, {}, {x, y});
    }

    // Declared before the view, so the scene manager is built before the view and destroyed after
    // it.
    ISceneMag mag;
    C2DHomeView view;
    std::vector<std::string> shownMenus;
    // Command id the popup runner hands back; 0 until a test sets it.
    int chosen = 0;
};

// (300,500) is far from the wall and gets the start menu. (300,305) lies inside the 20-thick wall
// between the openings. (200,300) and (400,302) hit the window and the door.
TEST(C2DHomeView, TheRightClickedItemPicksTheSubmenuAndItsCommandRuns)
{
    ViewFixture f;
    f.rightClick(300, 500);
    f.rightClick(300, 305);
    f.rightClick(200, 300);
    f.rightClick(400, 302);
    EXPECT_EQ(f.shownMenus, (std::vector<std::string>{"start", "wall", "window", "door"}));

    f.chosen = C2DHomeView::ID_DOOR_DELETE;
    f.rightClick(400, 302);
    EXPECT_TRUE(f.scene().document().plan().walls().begin()->second.doors.empty());

    // A right drag pans: no menu.
    f.shownMenus.clear();
    QTest::mousePress(&f.view, Qt::RightButton, {}, {300, 300});
    // Built by hand so the move carries the right button among its held buttons; that is what
    // makes it a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(360, 330), QPointF(360, 330), Qt::NoButton, Qt::RightButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&f.view, &move);
    QTest::mouseRelease(&f.view, Qt::RightButton, {}, {360, 330});
    EXPECT_TRUE(f.shownMenus.empty());
    // A drag of 60 px to the right gives panX -60: the pan moves with the opposite sign of the
    // drag.
    EXPECT_EQ(f.scene().document().panX(), -60);
}

TEST(C2DHomeView, ShowsTheCursorThePlanSceneAsksFor)
{
    ViewFixture f;
    // With the wall selected, its end at (500,300) offers the rotation cursor and its middle
    // offers the move cursor. Open floor at (420,100) gives the arrow.
    QTest::mouseClick(&f.view, Qt::LeftButton, {}, {300, 305}); // selects the wall
    struct Case
    {
        QPoint at;
        Qt::CursorShape shape;
    } cases[] = {{{500, 300}, Qt::BitmapCursor}, {{300, 300}, Qt::SizeAllCursor}, {{420, 100}, Qt::ArrowCursor}};
    for (const Case& c : cases) {
        QMouseEvent move(QEvent::MouseMove, c.at, f.view.mapToGlobal(c.at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&f.view, &move);
        EXPECT_EQ(f.view.cursor().shape(), c.shape) << c.at.x();
    }
    QMouseEvent end(QEvent::MouseMove, QPointF(500, 300), QPointF(500, 300), Qt::NoButton, Qt::NoButton,
                    Qt::NoModifier);
    QApplication::sendEvent(&f.view, &end);
    EXPECT_FALSE(f.view.cursor().pixmap().isNull()); // the rotation cursor's file was read
    // While drawing, the same spot over the wall's end shows a cross instead.
    f.view.OnCommand(C2DHomeView::ID_START_DRAW);
    QApplication::sendEvent(&f.view, &end);
    EXPECT_EQ(f.view.cursor().shape(), Qt::CrossCursor);
}

TEST(C2DHomeView, SizeCommandsStartFromTheValueAndACancelChangesNothing)
{
    ViewFixture f;
    float shown = 0.f;
    bool confirm = false;
    setDialogRunner([&](QDialog& d) {
        auto& length = dynamic_cast<CLengthPropertyDlg&>(d);
        // Records the value the dialog opened with, whether or not it is then confirmed.
        shown = length.value();
        if (!confirm)
            return int(QDialog::Rejected);
        length.edit()->setText("1.2");
        length.OnOK();
        return length.result();
    });
    f.rightClick(200, 300);
    // The command acts on the item picked by the last right click, here the window.
    EXPECT_TRUE(f.view.OnCommand(C2DHomeView::ID_WINDOW_HEIGHT));
    EXPECT_FLOAT_EQ(shown, 0.9f);
    EXPECT_TRUE(f.scene().document().history().undoStack().empty()); // cancelled: no step
    EXPECT_FLOAT_EQ(f.scene().document().plan().walls().begin()->second.windows.front().height, 56.25f);

    confirm = true;
    f.view.OnCommand(C2DHomeView::ID_WINDOW_HEIGHT);
    EXPECT_FLOAT_EQ(f.scene().document().plan().walls().begin()->second.windows.front().height, 75.f);
    EXPECT_EQ(f.scene().document().history().undoStack().size(), 1u);

    confirm = false;
    // Wall thickness 20 is offered as 0.32 (20 / 62.5). Cancelling adds no step, so the stack
    // keeps the single window-height step.
    f.rightClick(300, 305);
    f.view.OnCommand(C2DHomeView::ID_WALL_THICKNESS);
    EXPECT_FLOAT_EQ(shown, 0.32f);
    EXPECT_EQ(f.scene().document().history().undoStack().size(), 1u);
}

TEST(C2DHomeView, TheHousePropertyCommandSetsPensAndTheThicknessOfNewWalls)
{
    ViewFixture f;
    setDialogRunner([&](QDialog& d) {
        auto& dialog = dynamic_cast<C2DHousePropertySetDlg&>(d);
        // The thickness field starts at 0.32; entering 0.24 sets new walls to 15 units (0.24 ×
        // 62.5).
        EXPECT_EQ(dialog.edit(C2DHousePropertySetDlg::IDC_THICKNESS)->text(), "0.32");
        dialog.edit(C2DHousePropertySetDlg::IDC_THICKNESS)->setText("0.24");
        dialog.edit(C2DHousePropertySetDlg::IDC_WALL_G)->setText("128");
        dialog.OnOK();
        return dialog.result();
    });
    auto pixelsOf = [&](const QColor& colour) {
        // Converted to RGB32 so every pixel compares as an opaque colour whatever the picture's
        // own format.
        const QImage image = f.view.picture().image().convertToFormat(QImage::Format_RGB32);
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixelColor(x, y) == colour ? 1 : 0;
        return n;
    };
    f.view.OnCommand(C2DHomeView::ID_HOUSE_PROPERTIES);
    EXPECT_FLOAT_EQ(f.scene().defaultThickness(), 15.f);
    const auto& pen = f.scene().document().wallPen;
    EXPECT_EQ(pen.g, 128);
    // The walls show in the new colour as soon as the dialog closes with OK.
    EXPECT_GT(pixelsOf(QColor(pen.r, pen.g, pen.b)), 100);
}

// saveViewImage may rewrite the path it is given: no extension or .gif becomes .bmp, while .png is
// kept.
TEST(C2DHomeView, SavesItsPictureOnBlackWithTheWallPenAndCyanOpenings)
{
    ViewFixture f;
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "nestiva_plan_picture";
    std::filesystem::create_directories(dir);
    struct Case
    {
        std::string given, written;
    } cases[] = {{"plan", "plan.bmp"}, {"plan.gif", "plan.bmp"}, {"plan.png", "plan.png"}};
    for (const Case& c : cases) {
        std::string path = (dir / c.given).string();
        ASSERT_TRUE(f.view.saveViewImage(path));
        EXPECT_EQ(path, (dir / c.written).string());
        QImage image(QString::fromStdString(path));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.size(), QSize(800, 600));
        // (50,50) is far from the wall, so it must be background.
        EXPECT_EQ(image.pixelColor(50, 50), QColor(0, 0, 0));
        int white = 0, cyan = 0;
        // This box spans the wall from 100 to 500 and the window and door on it.
        for (int y = 250; y < 350; ++y)
            for (int x = 90; x < 510; ++x) {
                const QColor p = image.pixelColor(x, y);
                white += p == QColor(255, 255, 255);
                cyan += p == QColor(0, 255, 255);
            }
        EXPECT_GT(white, 300) << c.given;
        EXPECT_GT(cyan, 50) << c.given;
    }
    std::filesystem::remove_all(dir);
}

} // namespace
