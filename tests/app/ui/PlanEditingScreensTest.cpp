// A floor plan drawn in the running program as a new user would, on an X
// display against the loopback server, with synthetic mouse input on the
// plan view and its context menu: a rectangle of four walls, a fifth wall
// across it, a door and a window, the window dragged, undo twice and redo
// once, the plan saved, cleared and opened again, a DXF drawing imported and
// one of its layers hidden. After each step a screenshot of the plan view is
// compared with the plan model; the screenshots go to <build>/screenshots/.
#include <gtest/gtest.h>

#include "ProgramOnDisplay.h"

#include "app/ui/C2DHomeView.h"
#include "plan2d/ui/CCADShowControlDlg.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CDomivoApp.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CMuneDlg.h"
#include "app/ui/CMyBitmapButton.h"
#include "platform/win_gui/DialogRunner.h"
#include "cad/Layer.h"
#include "cad/View.h"
#include "folders/folderMag.h"
#include "plan2d/WallOutline.h"
#include "plan2d/doc/I2DScene.h"
#include "platform/win/MessageBox.h"
#include "scene3d/ISceneMag.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <filesystem>

using on_display::shoot;

namespace {

const char* const kDrawing = "/usr/share/librecad/library/plan/architect/Complete-Lib-V.dxf";

QImage viewShot(QWidget* view)
{
    QTest::qWait(200);
    const QPoint at = view->mapToGlobal(QPoint(0, 0));
    return QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), view->width(), view->height()).toImage();
}

bool isBlack(QRgb p)
{
    return qRed(p) < 20 && qGreen(p) < 20 && qBlue(p) < 20;
}

// Pixels of the colour in the box around the point.
int countAround(const QImage& image, QPoint centre, int radius, QColor colour)
{
    int n = 0;
    for (int y = centre.y() - radius; y <= centre.y() + radius; ++y)
        for (int x = centre.x() - radius; x <= centre.x() + radius; ++x)
            if (image.rect().contains(x, y) && image.pixelColor(x, y) == colour)
                ++n;
    return n;
}

bool litNear(const QImage& image, QPoint p)
{
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            if (image.rect().contains(p.x() + dx, p.y() + dy) && !isBlack(image.pixel(p.x() + dx, p.y() + dy)))
                return true;
    return false;
}

QPoint onScreen(const I2DSceneDraw& doc, float x, float y)
{
    const PlanPoint p = doc.worldToWindow({x, y});
    return {static_cast<int>(p.x), static_cast<int>(p.y)};
}

// The screenshot shows what the model holds: each wall's two long sides are
// drawn, each opening's symbol is drawn in the opening pen around its centre,
// and (without an underlay) there is no opening colour anywhere else.
void expectShotShowsModel(const QImage& shot, const I2DSceneDraw& doc, const std::string& step)
{
    const PlanModel& plan = doc.plan();
    for (const auto& [id, wall] : plan.walls()) {
        std::vector<OutlineSegment> outline;
        computeWallOutline(plan, id, outline);
        ASSERT_GE(outline.size(), 2u) << step;
        for (int side = 0; side < 2; ++side) {
            const OutlineSegment& s = outline[side];
            EXPECT_TRUE(litNear(shot, onScreen(doc, (s.x1 + s.x2) / 2, (s.y1 + s.y2) / 2)))
                << step << ": side " << side << " of wall " << id;
        }
    }
    const QColor pen(doc.openingPen.r, doc.openingPen.g, doc.openingPen.b);
    int inSymbols = 0;
    for (const auto& [id, wall] : plan.walls()) {
        for (const PlanWindow& w : wall.windows) {
            const int n = countAround(shot, onScreen(doc, w.x, w.y), int(w.width / 2) + 2, pen);
            EXPECT_GT(n, 20) << step << ": window at " << w.x << "," << w.y;
            inSymbols += n;
        }
        for (const PlanDoor& d : wall.doors) {
            // The leaf swings from a jamb: its arc reaches 1.5 widths from the centre.
            const int n = countAround(shot, onScreen(doc, d.x, d.y), int(d.width * 1.5f) + 2, pen);
            EXPECT_GT(n, 20) << step << ": door at " << d.x << "," << d.y;
            inSymbols += n;
        }
    }
    if (!doc.underlay()) {
        int everywhere = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                everywhere += shot.pixelColor(x, y) == pen;
        EXPECT_EQ(everywhere, inSymbols) << step << ": opening colour outside the openings";
    }
}

std::size_t openings(const PlanModel& plan, bool windows)
{
    std::size_t n = 0;
    for (const auto& [id, wall] : plan.walls())
        n += windows ? wall.windows.size() : wall.doors.size();
    return n;
}

using PlanUser = on_display::ViewUser;

} // namespace

TEST(PlanEditingScreens, DrawEditSaveReopenAndImportAPlan)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (run under xvfb-run)";
    ASSERT_TRUE(std::filesystem::exists(kDrawing)) << "librecad-data is not installed";
    on_display::LoopbackServer server;
    ASSERT_TRUE(server.start());

    std::vector<std::string> messages;
    on_display::recordMessages(messages); // no saving of the scene at the end
    int step = 0;
    bool layerDialogShown = false;
    setDialogRunner([&](QDialog& dialog) {
        if (auto* layers = dynamic_cast<CCADShowControlDlg*>(&dialog)) {
            layerDialogShown = true;
            layers->show();
            QTest::qWait(300);
            shoot("plan_9_layer_dialog");
            QListWidget* shown = layers->shownList();
            const QList<QListWidgetItem*> border = shown->findItems("BORDER", Qt::MatchExactly);
            if (border.size() == 1)
                QTest::mouseClick(shown->viewport(), Qt::LeftButton, {}, shown->visualItemRect(border[0]).center());
            QTest::qWait(100);
            QTest::mouseClick(layers->findChild<QPushButton*>("IDOK"), Qt::LeftButton);
            return layers->result();
        }
        ++step;
        return on_display::answerAccountDialog(dialog, step, "bea");
    });

    CDomivoApp::staticConstruction(NESTIVA_MEDIA_DIR);
    {
        CDomivoApp app(*qApp, {}, std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva");
        ASSERT_EQ(app.InitInstance(), CDomivoApp::kGoOn);
        bool walked = false;
        const int code = on_display::runUntilFrameCloses(app, [&](CMainFrame& frame) {
            on_display::hideTalkWindows(frame); // the views are measured where they float
            ISceneMag* scenes = ISceneMag::getInstance();
            ASSERT_NE(scenes, nullptr);
            I2DScene& scene = scenes->get2DScene();
            const I2DSceneDraw& doc = scene.document();
            const PlanModel& plan = doc.plan();

            QTest::mouseClick(frame.toolBar()->button(1), Qt::LeftButton); // 绘制房型
            ASSERT_EQ(frame.activeChild(), CMainFrame::PlanChild);
            auto* view = dynamic_cast<C2DHomeView*>(frame.childFrame(CMainFrame::PlanChild)->view());
            ASSERT_NE(view, nullptr);
            QTest::qWait(200);
            ASSERT_TRUE(scene.drawing());
            PlanUser user{view};
            const int emptyX = view->width() - 60, emptyY = view->height() - 60;
            ASSERT_GT(emptyX, 650);
            ASSERT_GT(emptyY, 500);

            // 1. A closed rectangle of four walls.
            for (QPoint p : {QPoint(150, 150), QPoint(550, 150), QPoint(550, 450), QPoint(150, 450),
                             QPoint(150, 150)})
                user.click(p.x(), p.y());
            user.rightClick(150, 150); // ends the chain, no menu
            EXPECT_FALSE(scene.drawing());
            EXPECT_EQ(plan.walls().size(), 4u);
            EXPECT_EQ(plan.corners().size(), 4u);
            shoot("plan_1_rectangle");
            expectShotShowsModel(viewShot(view), doc, "rectangle");

            // 2. A fifth wall across it splits the top and the bottom wall.
            user.menu(emptyX, emptyY, "开始画墙");
            user.click(350, 150);
            user.click(350, 450);
            user.rightClick(350, 450);
            EXPECT_EQ(plan.walls().size(), 7u);
            EXPECT_EQ(plan.corners().size(), 6u);
            shoot("plan_2_split");
            expectShotShowsModel(viewShot(view), doc, "split");

            // 3. A door on the left wall, a window on the right one.
            user.menu(emptyX, emptyY, "添加门");
            user.click(150, 300);
            user.menu(emptyX, emptyY, "添加窗户");
            user.click(550, 250);
            user.click(emptyX, emptyY); // away from the plan: the placement's measures go
            EXPECT_EQ(openings(plan, false), 1u);
            ASSERT_EQ(openings(plan, true), 1u);
            shoot("plan_3_openings");
            expectShotShowsModel(viewShot(view), doc, "openings");

            // 4. The window dragged down its wall.
            user.click(550, 250);
            EXPECT_NE(scene.selectedWindow(), 0);
            user.drag({550, 250}, {550, 350});
            auto windowY = [&] {
                for (const auto& [id, wall] : plan.walls())
                    if (!wall.windows.empty())
                        return wall.windows.front().y;
                return -1.f;
            };
            EXPECT_NEAR(windowY(), 350.f, 1.f);
            shoot("plan_4_window_dragged");
            expectShotShowsModel(viewShot(view), doc, "dragged");

            // 5. Undo twice (the drag, the window), redo once (the window).
            CMuneDlg* bar = frame.toolBar();
            QTest::mouseClick(bar->button(13), Qt::LeftButton); // 撤销
            EXPECT_NEAR(windowY(), 250.f, 1.f);
            QTest::mouseClick(bar->button(13), Qt::LeftButton);
            EXPECT_EQ(openings(plan, true), 0u);
            QTest::mouseClick(bar->button(14), Qt::LeftButton); // 恢复
            EXPECT_NEAR(windowY(), 250.f, 1.f);
            EXPECT_EQ(openings(plan, false), 1u);
            EXPECT_EQ(plan.walls().size(), 7u);
            shoot("plan_5_undo_redo");
            expectShotShowsModel(viewShot(view), doc, "undo and redo");

            // 6. Saved to the plan path, 7. cleared, 8. opened again by name.
            const std::string name = "e2e_plan.txt";
            scene.setPlanPath(folderMag::Instance().getFolder("2dfile") + name);
            EXPECT_TRUE(scene.document().savePlanFile(scene.planPath()));
            user.menu(emptyX, emptyY, "清除");
            EXPECT_TRUE(plan.walls().empty());
            const QImage cleared = viewShot(view);
            shoot("plan_7_cleared");
            // The plan shows nothing: every pixel of the view not under the
            // tool bar (which floats over its top edge) is black.
            const QRect toolRect(view->mapFromGlobal(frame.toolBar()->mapToGlobal(QPoint(0, 0))),
                            frame.toolBar()->size());
            int lit = 0;
            for (int y = 0; y < cleared.height(); ++y)
                for (int x = 0; x < cleared.width(); ++x)
                    lit += !toolRect.contains(x, y) && !isBlack(cleared.pixel(x, y));
            EXPECT_EQ(lit, 0);
            scenes->openPlanFile(name);
            EXPECT_EQ(plan.walls().size(), 7u);
            EXPECT_EQ(openings(plan, true), 1u);
            EXPECT_EQ(openings(plan, false), 1u);
            EXPECT_NEAR(windowY(), 250.f, 1.f);
            shoot("plan_8_reopened");
            expectShotShowsModel(viewShot(view), doc, "reopened");

            // 9. A DXF drawing under the plan, then one of its layers hidden.
            frame.setOpenFileChooser([](const QString&, std::string& path) {
                path = kDrawing;
                return true;
            });
            frame.OnCommand(32884);
            ASSERT_NE(doc.underlay(), nullptr);
            user.rightClick(emptyX, emptyY); // the import started drawing: a right press ends it
            const QImage withAll = viewShot(view);
            shoot("plan_9_underlay");
            expectShotShowsModel(withAll, doc, "underlay");
            user.menu(emptyX, emptyY, "CAD图层显示设置");
            EXPECT_TRUE(layerDialogShown);
            int hidden = 0;
            for (const VorIRI::Layer* layer : doc.underlay()->getLayers()) {
                if (layer->getName() == "BORDER")
                    EXPECT_FALSE(layer->isVisible());
                else
                    EXPECT_TRUE(layer->isVisible()) << layer->getName();
                hidden += !layer->isVisible();
            }
            EXPECT_EQ(hidden, 1);
            const QImage withoutBorder = viewShot(view);
            shoot("plan_10_layer_hidden");
            expectShotShowsModel(withoutBorder, doc, "layer hidden");
            int changed = 0;
            for (int y = 0; y < withAll.height(); ++y)
                for (int x = 0; x < withAll.width(); ++x)
                    changed += withAll.pixel(x, y) != withoutBorder.pixel(x, y);
            EXPECT_GT(changed, 100) << "hiding the border layer changed nothing on screen";

            walked = true;
            frame.close();
        }, 120000);
        EXPECT_EQ(code, 0) << "last message: " << (messages.empty() ? "" : messages.back());
        EXPECT_TRUE(walked);
        EXPECT_EQ(messages, (std::vector<std::string>{"恭喜您，注册成功！", "退出系统前是否保存场景？"}));
        app.ExitInstance();
    }
    setDialogRunner(nullptr);
    win::setMessageBoxFunction(nullptr);
}
