// The library panel in the running program, as a user meets it on an X
// display (Xvfb) against the loopback server: after login the panel shows
// the sample library with thumbnails, its categories, pages and hides at the
// left edge; with real pointer events through the X server (XTest) the
// sample flat dragged onto the plan view opens there, a sofa dragged there
// changes nothing, and a press and release over the panel drops nothing.
// Screenshots go to <build>/screenshots/library_*.png.
#include <gtest/gtest.h>

#include "tests/app/ui/ProgramOnDisplay.h"

#include "platform/win_gui/CButtonST.h"
#include "app/ui/CChildFrame.h"
#include "platform/win_gui/CChooseObject.h"
#include "app/ui/CDomivoApp.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CMuneDlg.h"
#include "app/ui/CMyBitmapButton.h"
#include "platform/win_gui/DialogRunner.h"
#include "plan2d/doc/I2DScene.h"
#include "platform/win/MessageBox.h"
#include "resource_library/RelationTreeNode.h"
#include "resource_library/ui/CStorageDlg.h"
#include "app/ui/LibraryPanelSetup.h"
#include "scene3d/ISceneMag.h"

#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QScrollBar>
#include <QTest>

#include "PointerThroughX.h"

using on_display::shoot;
using on_display::waitUntil;

namespace {

int chooseCategory(CStorageDlg& panel, const QString& name)
{
    QComboBox* combo = panel.categories();
    const int index = combo->findText(name);
    combo->setCurrentIndex(index);
    emit combo->activated(index);
    QTest::qWait(100);
    return panel.list()->count();
}

QPoint itemCentre(CStorageDlg& panel, int row)
{
    CChooseObject* list = panel.list();
    const QRect r = list->visualItemRect(list->item(row));
    return list->viewport()->mapToGlobal(r.center());
}

bool iconsShown(CStorageDlg& panel, int rows)
{
    for (int row = 0; row < rows && row < panel.list()->count(); ++row) {
        const QIcon icon = panel.list()->item(row)->icon();
        if (icon.isNull())
            return false;
        const QImage image = icon.pixmap(90, 90).toImage();
        // Not blank: the picture has more than one colour.
        if (image.pixel(10, 10) == image.pixel(45, 45) && image.pixel(45, 45) == image.pixel(80, 80))
            return false;
    }
    return true;
}

} // namespace

TEST(LibraryScreens, BrowseDragAndHideTheSampleLibrary)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (run under xvfb-run)";
    on_display::LoopbackServer server;
    ASSERT_TRUE(server.start());
    std::vector<std::string> messages;
    on_display::recordMessages(messages); // the scene is not saved at the end
    int step = 0;
    setDialogRunner([&](QDialog& dialog) { return on_display::answerAccountDialog(dialog, ++step, "lin"); });

    CDomivoApp::staticConstruction(NESTIVA_MEDIA_DIR);
    {
        CDomivoApp app(*qApp, {}, std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva");
        installLibraryPanel(app);
        ASSERT_EQ(app.InitInstance(), CDomivoApp::kGoOn);
        bool walked = false;
        const int code = on_display::runUntilFrameCloses(app, [&](CMainFrame& frame) {
            auto* panel = dynamic_cast<CStorageDlg*>(frame.libraryPanel());
            ASSERT_NE(panel, nullptr);
            EXPECT_TRUE(panel->isVisible());
            EXPECT_EQ(panel->pos(), QPoint(4, 117));
            EXPECT_EQ(panel->size(), QSize(CStorageDlg::kWidth, CStorageDlg::kHeight));
            ASSERT_TRUE(waitUntil([&] { return panel->filled() && panel->list()->count() > 0; }, 5000));

            // 全部商品: every resource of library_dump, thumbnails on screen.
            QComboBox* combo = panel->categories();
            EXPECT_EQ(combo->itemText(0), "全部商品");
            EXPECT_EQ(combo->count(), 11);
            EXPECT_EQ(panel->list()->count(), 25);
            EXPECT_TRUE(panel->dragTimerRunning());
            EXPECT_TRUE(iconsShown(*panel, 4));
            EXPECT_LE(panel->thumbnails().decodeCount(), 6); // only the rows on screen
            EXPECT_FALSE(shoot("library_1_all").isEmpty());

            EXPECT_EQ(chooseCategory(*panel, "墙纸"), 6);
            EXPECT_TRUE(iconsShown(*panel, 4));
            EXPECT_FALSE(shoot("library_2_wallpapers").isEmpty());
            EXPECT_EQ(chooseCategory(*panel, "地板"), 6);
            EXPECT_FALSE(shoot("library_3_floors").isEmpty());

            // Paging: four rows a page.
            chooseCategory(*panel, "全部商品");
            QScrollBar* bar = panel->list()->verticalScrollBar();
            QTest::mouseClick(panel->button(CStorageDlg::IDC_NEXT), Qt::LeftButton);
            EXPECT_EQ(bar->value(), 448);
            QTest::mouseClick(panel->button(CStorageDlg::IDC_NEXT), Qt::LeftButton);
            EXPECT_EQ(bar->value(), 896);
            EXPECT_TRUE(waitUntil([&] { return panel->list()->item(8)->icon().isNull() == false; }, 2000));
            EXPECT_FALSE(shoot("library_4_page3").isEmpty());
            QTest::mouseClick(panel->button(CStorageDlg::IDC_PREVIOUS), Qt::LeftButton);
            EXPECT_EQ(bar->value(), 448);
            QTest::mouseClick(panel->button(CStorageDlg::IDC_PREVIOUS), Qt::LeftButton);
            QTest::mouseClick(panel->button(CStorageDlg::IDC_PREVIOUS), Qt::LeftButton);
            EXPECT_EQ(bar->value(), 0);

            // The plan view in front; the flat dragged onto it opens there.
            QTest::mouseClick(frame.toolBar()->button(1), Qt::LeftButton); // 绘制房型
            ASSERT_EQ(frame.activeChild(), CMainFrame::PlanChild);
            QWidget* planView = frame.childFrame(CMainFrame::PlanChild)->view();
            ASSERT_TRUE(waitUntil([&] { return planView->isVisible() && planView->width() > 600; }, 3000));
            QTest::qWait(200);
            // Right of the panel, over the plan.
            const QPoint planCentre = planView->mapToGlobal(QPoint(planView->width() * 2 / 3, planView->height() / 2));
            ASSERT_FALSE(panel->frameGeometry().contains(planCentre));
            ISceneMag* scenes = ISceneMag::getInstance();
            ASSERT_NE(scenes, nullptr);
            ASSERT_EQ(chooseCategory(*panel, "户型"), 1);
            EXPECT_EQ(panel->list()->item(0)->text(), "样板户型");
            dragWithPointer(itemCentre(*panel, 0), planCentre);
            EXPECT_TRUE(waitUntil([&] { return scenes->currentPlanName() == "nestiva_flat.2dhouse"; }, 3000));
            EXPECT_EQ(scenes->dropState, ISceneMag::DROP_CONSUMED);
            const std::size_t walls = scenes->get2DScene().document().plan().walls().size();
            EXPECT_EQ(walls, 15u);
            EXPECT_EQ(scenes->get2DScene().planPath(), "plan/nestiva_flat.2dhouse");
            EXPECT_FALSE(shoot("library_5_flat_dropped").isEmpty());

            // Back over the panel, the drag is over.
            pointerTo(itemCentre(*panel, 0));
            EXPECT_TRUE(waitUntil([&] { return scenes->dropState == ISceneMag::DROP_NONE; }, 1000));

            // A sofa onto the plan view: consumed, the plan stays.
            ASSERT_EQ(chooseCategory(*panel, "客厅家具"), 4); // its own two, then 沙发's two
            const auto sofas = panel->list()->findItems("三人沙发", Qt::MatchExactly);
            ASSERT_EQ(sofas.size(), 1);
            dragWithPointer(itemCentre(*panel, panel->list()->row(sofas[0])), planCentre + QPoint(40, 30));
            EXPECT_EQ(scenes->dropState, ISceneMag::DROP_CONSUMED);
            EXPECT_EQ(scenes->currentPlanName(), "nestiva_flat.2dhouse");
            EXPECT_EQ(scenes->get2DScene().document().plan().walls().size(), walls);

            // Press and release over the panel: nothing pending.
            pointerTo(itemCentre(*panel, 1));
            QTest::qWait(100);
            dragWithPointer(itemCentre(*panel, 1), itemCentre(*panel, 1) + QPoint(5, 40));
            QTest::qWait(100);
            EXPECT_EQ(scenes->dropState, ISceneMag::DROP_NONE);
            EXPECT_FALSE(panel->list()->dragging());

            // Auto-hide: dragged by its top strip to x = 3, left by the
            // cursor it hides; the 2-pixel strip brings it back to x = -2.
            chooseCategory(*panel, "全部商品");
            QTest::mouseClick(panel->button(CStorageDlg::IDC_SHOW_HIDE), Qt::LeftButton);
            EXPECT_TRUE(panel->autoHideOn());
            const QPoint strip = panel->frameGeometry().topLeft() + QPoint(60, 10);
            dragWithPointer(strip, strip - QPoint(panel->frameGeometry().x() - 3, 0));
            EXPECT_EQ(panel->frameGeometry().x(), 3);
            pointerTo({640, 500});
            // Off the left edge but a strip (a window manager may keep a few
            // pixels more on the screen than the 2 asked for).
            EXPECT_TRUE(waitUntil([&] { return panel->frameGeometry().x() <= 2 - CStorageDlg::kWidth + 16; }, 2000))
                << panel->frameGeometry().x();
            EXPECT_FALSE(shoot("library_6_hidden").isEmpty());
            pointerTo({1, 400});
            EXPECT_TRUE(waitUntil([&] { return panel->frameGeometry().x() == -2; }, 2000));
            EXPECT_FALSE(shoot("library_7_shown_again").isEmpty());
            QTest::mouseClick(panel->button(CStorageDlg::IDC_SHOW_HIDE), Qt::LeftButton);
            EXPECT_FALSE(panel->autoHideOn());
            walked = true;
            frame.close();
        });
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(walked);
        EXPECT_EQ(messages, (std::vector<std::string>{"恭喜您，注册成功！", "退出系统前是否保存场景？"}));
        app.ExitInstance();
    }
    setDialogRunner(nullptr);
    win::setMessageBoxFunction(nullptr);
}
