// The library panel over a copy of the shipped sample library, on a display:
// filling at the first paint, the category combo kept by a refresh, recently
// added resources first, an entry without description, a library without
// root, the skin choice and missing skin files, auto-hide switched off while
// hidden, a refresh during a drag and the list's place kept by a refresh, a
// held item that does not scroll the list, and drags handed over to the views
// (view × resource kind → drop state, plan opened or not, an unreadable plan,
// a drag whose first move is over the view, a press after a consumed drop).
#include "app/ui/BaseView.h"
#include "platform/win_gui/CButtonST.h"
#include "platform/win_gui/CChooseObject.h"
#include "app/ui/QtKeyMap.h"
#include "config/ConfigManager.h"
#include "folders/folderMag.h"
#include "input/IInputMsg.h"
#include "input/InputCollector.h"
#include "plan2d/doc/I2DScene.h"
#include "platform/win/MessageBox.h"
#include "resource_library/ResourceMag.h"
#include "resource_library/ui/CStorageDlg.h"
#include "scene3d/ISceneMag.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QElapsedTimer>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

namespace fs = std::filesystem;

namespace {

// The application comes from the shell tests' main (on the X display).
QApplication& app()
{
    return *qApp;
}

// A plan or 3D view that hands its moves to the input collector as the real views do.
class FakeView : public BaseView
{
public:
    FakeView(int kind, const QRect& at) : BaseView(kind, nullptr)
    {
        setGeometry(at);
        show();
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        ++moves;
        InputCollector::instance().onMouseMove(QtKeyMap::mouseFlags(e->buttons(), e->modifiers()),
                                               e->position().toPoint().y(),
                                               viewKind() == 1 ? IInputMsg::VIEW_PLAN : IInputMsg::VIEW_3D,
                                               e->position().toPoint().x());
    }
    void mouseReleaseEvent(QMouseEvent*) override { ++releases; }
    bool saveViewImage(std::string&) override { return false; }
    int moves = 0, releases = 0;
};

// A working folder copied from media/ and made current, its library loaded.
class SamplePanel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app();
        fs::copy(NESTIVA_MEDIA_DIR, work_.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        old_ = fs::current_path();
        fs::current_path(work_.path());
        folderMag::Instance().Init(work_.path(), "folderMag.dat");
        win::setMessageBoxFunction([this](const std::string& text, const std::string&, int) {
            messages_.push_back(text);
            return win::IDOK;
        });
    }
    void TearDown() override
    {
        win::setMessageBoxFunction(nullptr);
        fs::current_path(old_);
    }
    std::unique_ptr<CStorageDlg> shownPanel(ResourceMag& library, const ConfigManager* configs = nullptr)
    {
        auto panel = std::make_unique<CStorageDlg>(library, configs, nullptr);
        panel->move(4, 117);
        panel->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return panel->filled() && panel->currentFolder(); }, 3000));
        // A window manager may still place or frame the window after it is exposed; the tests map
        // points to the screen, so wait until its place has held for a while.
        settle(*panel);
        return panel;
    }
    // Waits until the window's place has held for 200 ms (at most 5 s): a
    // window manager moves windows in its own time.
    static void settle(QWidget& window)
    {
        QRect last = window.frameGeometry();
        QElapsedTimer all, still;
        all.start();
        still.start();
        while (all.elapsed() < 5000 && still.elapsed() < 200) {
            QTest::qWait(20);
            if (window.frameGeometry() != last) {
                last = window.frameGeometry();
                still.restart();
            }
        }
    }
    static std::vector<std::string> texts(const CStorageDlg& panel)
    {
        std::vector<std::string> out;
        for (int i = 0; i < panel.list()->count(); ++i)
            out.push_back(panel.list()->item(i)->text().toStdString());
        return out;
    }
    static void choose(CStorageDlg& panel, const QString& category)
    {
        const int index = panel.categories()->findText(category);
        panel.categories()->setCurrentIndex(index);
        emit panel.categories()->activated(index);
    }
    static void send(QWidget* to, QEvent::Type type, const QPoint& global, Qt::MouseButtons held,
                     Qt::MouseButton button = Qt::NoButton)
    {
        const QPointF local(global - onScreen(to, QPoint(0, 0)));
        QMouseEvent e(type, local, QPointF(global), button, held, Qt::NoModifier);
        QApplication::sendEvent(to, &e);
    }
    // A point of a widget on the screen, by its window's own idea of its place
    // (what the panel compares pointer positions with). Asking the window
    // system can give another answer for a moment while a window manager
    // frames the window.
    static QPoint onScreen(const QWidget* w, QPoint local)
    {
        return w->window()->geometry().topLeft() + w->mapTo(w->window(), local);
    }
    static QPoint onScreen(CStorageDlg& panel, QPoint inList) { return onScreen(panel.list()->viewport(), inList); }
    // A left press on the row's thumbnail, then a move inside the panel with the button held.
    static void pressRow(CStorageDlg& panel, int row)
    {
        CChooseObject* list = panel.list();
        list->doItemsLayout(); // rows are placed late; the press needs their places now
        const QRect rect = list->visualItemRect(list->item(row));
        EXPECT_EQ(list->itemAt(rect.center()), list->item(row))
            << "row " << row << " at " << rect.x() << "," << rect.y() << " " << rect.width() << "x" << rect.height();
        const QPoint at = onScreen(panel, rect.center());
        send(list->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
        EXPECT_TRUE(list->dragging()) << "the press on row " << row << " did not take";
        send(list->viewport(), QEvent::MouseMove, at + QPoint(3, 3), Qt::LeftButton);
    }

    TempFolder work_;
    fs::path old_;
    std::vector<std::string> messages_;
};

TEST_F(SamplePanel, FillsAtFirstPaintAndRefreshKeepsTheCategory)
{
    ResourceMag library;
    auto panel = shownPanel(library);
    EXPECT_EQ(library.changeListener(), panel.get());
    EXPECT_EQ(panel->list()->count(), 25);
    EXPECT_TRUE(panel->dragTimerRunning());
    ASSERT_EQ(panel->categories()->count(), 11);
    EXPECT_EQ(panel->categories()->itemText(0), "全部商品");
    EXPECT_EQ(panel->categories()->itemText(10), "其它");
    choose(*panel, "墙纸");
    EXPECT_EQ(texts(*panel), (std::vector<std::string>{"条纹墙纸", "菱花墙纸", "格纹墙纸", "叶纹墙纸", "亚麻墙纸", "圆点墙纸"}));
    // Two added through the panel, linen and then checks: checks on top.
    panel->listing().noteAdded("nestiva_wall_linen.jpg");
    panel->listing().noteAdded("nestiva_wall_checks.jpg");
    library.notifyChange();
    EXPECT_EQ(panel->categories()->currentText(), "墙纸");
    EXPECT_EQ(panel->categories()->count(), 11);
    EXPECT_EQ(texts(*panel), (std::vector<std::string>{"格纹墙纸", "亚麻墙纸", "条纹墙纸", "菱花墙纸", "叶纹墙纸", "圆点墙纸"}));
    panel.reset();
    EXPECT_EQ(library.changeListener(), nullptr);
}

TEST_F(SamplePanel, ThumbnailsOnlyForRowsOnScreenAndPaging)
{
    ResourceMag library;
    auto panel = shownPanel(library);
    const int shown = panel->thumbnails().decodeCount();
    EXPECT_GE(shown, 4);
    EXPECT_LE(shown, 6);
    for (int row = 0; row < 4; ++row)
        EXPECT_FALSE(panel->list()->item(row)->icon().isNull()) << row;
    EXPECT_TRUE(panel->list()->item(10)->icon().isNull());
    QScrollBar* bar = panel->list()->verticalScrollBar();
    panel->OnNextPage();
    EXPECT_EQ(bar->value(), 448);
    EXPECT_FALSE(panel->list()->item(4)->icon().isNull());
    for (int i = 0; i < 10; ++i)
        panel->OnNextPage();
    EXPECT_EQ(bar->value(), bar->maximum());
    EXPECT_FALSE(panel->list()->item(24)->icon().isNull());
    EXPECT_TRUE(panel->list()->item(0)->icon().isNull()); // far above: given back
    panel->OnPreviousPage();
    EXPECT_EQ(bar->value(), bar->maximum() - 448);
    // Nothing decoded twice: the thumbnails stay cached across a refresh.
    const int decoded = panel->thumbnails().decodeCount();
    library.notifyChange();
    panel->OnNextPage();
    EXPECT_EQ(panel->thumbnails().decodeCount(), decoded);
}

TEST_F(SamplePanel, AnEntryWithoutDescriptionShowsItsNameAndNoImage)
{
    ResourceMag library;
    ASSERT_TRUE(library.addResourceToFolder("ghost.mesh", 5));
    auto panel = shownPanel(library);
    choose(*panel, "灯具");
    EXPECT_EQ(texts(*panel), (std::vector<std::string>{"落地灯", "ghost.mesh"}));
    EXPECT_FALSE(panel->list()->item(0)->icon().isNull());
    EXPECT_TRUE(panel->list()->item(1)->icon().isNull());
}

TEST_F(SamplePanel, WithoutRootThePanelStaysEmpty)
{
    fs::remove(work_.file("library/relation.txt"));
    ResourceMag library;
    ASSERT_EQ(library.root(), nullptr);
    CStorageDlg panel(library, nullptr, nullptr);
    panel.show();
    QTest::qWait(100);
    EXPECT_TRUE(panel.filled());
    EXPECT_EQ(panel.list()->count(), 0);
    EXPECT_EQ(panel.categories()->count(), 0);
    EXPECT_FALSE(panel.dragTimerRunning());
    panel.refresh();
    EXPECT_EQ(panel.list()->count(), 0);
}

TEST_F(SamplePanel, SkinChoiceAndMissingSkinFiles)
{
    const auto skin = [&](const char* name, const char* state, const char* image) {
        std::ofstream(work_.file(name)) << state << "\n[LeftBar]\nBrowserButtonNormal=" << image
                                        << "\nBackGroupImage=" << image << "\n";
        return std::string(name);
    };
    QImage face(64, 20, QImage::Format_RGB32);
    face.fill(Qt::darkGreen);
    ASSERT_TRUE(face.save(QString::fromStdString(work_.file("face.png"))));
    skin("unused.cfg", "[State]\nUsed=0", "face.png");
    skin("nostate.cfg", "", "face.png");
    skin("used.cfg", "[State]\nUsed=1", "face.png");
    skin("broken.cfg", "[State]\nUsed=1", "nothere.png");
    const struct
    {
        std::vector<std::string> files;
        const char* chosen; // "" for none
        bool image;
    } cases[] = {
        {{"unused.cfg", "nostate.cfg", "used.cfg"}, "used.cfg", true},
        {{"nostate.cfg", "unused.cfg"}, "unused.cfg", true},
        {{"nostate.cfg"}, "", false},
        {{}, "", false},
        {{"broken.cfg"}, "broken.cfg", false},
    };
    for (const auto& c : cases) {
        std::ofstream list(work_.file("list.cfg"));
        for (const std::string& f : c.files)
            list << "UI=" << f << "\n";
        list.close();
        ConfigManager configs(work_.file("list.cfg"));
        ResourceMag library;
        CStorageDlg panel(library, &configs, nullptr);
        const std::string chosen =
            panel.skin() ? fs::path(panel.skin()->getPath()).filename().string() : std::string();
        EXPECT_EQ(chosen, c.chosen);
        CButtonST* browse = panel.button(CStorageDlg::IDC_BROWSE);
        // A skin picture resizes its button; without one the default face stays.
        EXPECT_EQ(browse->size(), c.image ? QSize(64, 20) : QSize(100, 23)) << chosen;
        EXPECT_FALSE(browse->shownPicture().isNull());
    }
}

TEST_F(SamplePanel, AutoHideSwitchedOffWhileHiddenStaysHidden)
{
    ResourceMag library;
    auto panel = shownPanel(library);
    panel->move(3, 117);
    QTest::qWait(50);
    QCursor::setPos(640, 600);
    QTest::qWait(50);
    if (QCursor::pos() != QPoint(640, 600))
        GTEST_SKIP() << "the cursor cannot be placed on this display";
    panel->OnShowHide();
    ASSERT_TRUE(panel->autoHideOn());
    panel->OnAutoHideTimer();
    settle(*panel);
    EXPECT_TRUE(panel->autoHideState().hidden());
    // Off the left edge but a strip (a window manager may keep a few pixels
    // more on the screen than the 2 asked for).
    const int hiddenX = panel->frameGeometry().x();
    EXPECT_LE(hiddenX, 2 - CStorageDlg::kWidth + 16);
    panel->OnShowHide();
    EXPECT_FALSE(panel->autoHideOn());
    QTest::qWait(250);
    EXPECT_EQ(panel->frameGeometry().x(), hiddenX);
}

TEST_F(SamplePanel, ARefreshDuringADragKeepsItsEntryAndEndsWhenTheEntryIsGone)
{
    ResourceMag library;
    ISceneMag scenes;
    auto panel = shownPanel(library);
    pressRow(*panel, 0);
    EXPECT_EQ(scenes.dropState, ISceneMag::DROP_PENDING);
    EXPECT_EQ(scenes.dropResourceName, "nestiva_flat.2dhouse");
    // An entry added through the panel goes to the top: the flat is one row
    // down, and the drag goes on with it.
    panel->listing().noteAdded("nestiva_wall_linen.jpg");
    library.notifyChange();
    EXPECT_EQ(scenes.dropState, ISceneMag::DROP_PENDING);
    EXPECT_TRUE(panel->list()->dragging());
    EXPECT_EQ(panel->list()->draggedItem(), 1);
    send(panel->list()->viewport(), QEvent::MouseMove, onScreen(*panel, QPoint(20, 20)), Qt::LeftButton);
    EXPECT_EQ(scenes.dropResourceName, "nestiva_flat.2dhouse");
    // The flat leaves the list: the drag ends, and a move with the button
    // still held starts nothing.
    ASSERT_TRUE(library.deleteResourceNode(library.folders().findResource("nestiva_flat.2dhouse")));
    library.notifyChange();
    EXPECT_EQ(scenes.dropState, ISceneMag::DROP_NONE);
    EXPECT_FALSE(panel->list()->dragging());
    send(panel->list()->viewport(), QEvent::MouseMove, onScreen(*panel, QPoint(20, 20)), Qt::LeftButton);
    EXPECT_EQ(scenes.dropState, ISceneMag::DROP_NONE);
}

TEST_F(SamplePanel, ARefreshKeepsTheCategoryAndTheEntryAtTheTop)
{
    ResourceMag library;
    auto panel = shownPanel(library);
    choose(*panel, "全部商品");
    QScrollBar* bar = panel->list()->verticalScrollBar();
    const auto topEntry = [&] { return panel->list()->item(bar->value() / CStorageDlg::kRowHeight)->text(); };
    const struct
    {
        const char* name;
        std::function<void()> change;
        int rowsMoved; // of the entry that was at the top
    } cases[] = {
        {"a change below the view", [] {}, 0},
        {"an entry added above the view", [&] { panel->listing().noteAdded("nestiva_floor_carpet.jpg"); }, 1},
        {"an entry above the view gone",
         [&] { library.deleteResourceNode(library.folders().findResource("nestiva_flat.2dhouse")); }, -1},
    };
    for (const auto& c : cases) {
        panel->list()->doItemsLayout();
        bar->setValue(5 * CStorageDlg::kRowHeight + 30);
        const QString top = topEntry();
        const int row = bar->value() / CStorageDlg::kRowHeight;
        c.change();
        library.notifyChange();
        EXPECT_EQ(panel->categories()->currentText(), "全部商品") << c.name;
        EXPECT_EQ(bar->value(), (row + c.rowsMoved) * CStorageDlg::kRowHeight + 30) << c.name;
        EXPECT_EQ(topEntry(), top) << c.name;
        EXPECT_FALSE(panel->list()->item(bar->value() / CStorageDlg::kRowHeight)->icon().isNull()) << c.name;
    }
    // A category of its own is kept too, and its view.
    choose(*panel, "墙纸");
    panel->list()->doItemsLayout();
    bar->setValue(bar->maximum());
    const int bottom = bar->value();
    library.notifyChange();
    EXPECT_EQ(panel->categories()->currentText(), "墙纸");
    EXPECT_EQ(bar->value(), bottom);
}

TEST_F(SamplePanel, AHeldItemDoesNotScrollTheList)
{
    ResourceMag library;
    ISceneMag scenes;
    auto panel = shownPanel(library);
    CChooseObject* list = panel->list();
    QScrollBar* bar = list->verticalScrollBar();
    list->doItemsLayout();
    // The lowest row on screen shows only its top: pressed there, then
    // carried below the list, the button held past a double-click's time.
    const int row = list->viewport()->height() / CStorageDlg::kRowHeight;
    const QRect rect = list->visualItemRect(list->item(row));
    ASSERT_GT(rect.bottom(), list->viewport()->height());
    const QPoint at = onScreen(*panel, QPoint(rect.center().x(), rect.top() + 10));
    send(list->viewport(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    ASSERT_TRUE(list->dragging());
    send(list->viewport(), QEvent::MouseMove, at + QPoint(0, 30), Qt::LeftButton);
    send(list->viewport(), QEvent::MouseMove, at + QPoint(0, 120), Qt::LeftButton);
    QTest::qWait(QApplication::doubleClickInterval() + 300);
    EXPECT_EQ(bar->value(), 0);
    send(list->viewport(), QEvent::MouseButtonRelease, at, Qt::NoButton, Qt::LeftButton);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_TRUE(list->hasAutoScroll());
}

TEST_F(SamplePanel, AQuickDragDropsAndANewPressEndsAConsumedDrop)
{
    ResourceMag library;
    ISceneMag scenes;
    int planHook = 0;
    scenes.setPlanOpenedHook([&] { ++planHook; });
    FakeView view(1, QRect(500, 200, 300, 300));
    view.setMouseTracking(true); // moves without a button, as the real views
    auto panel = shownPanel(library);
    panel->setViewFinder([&](const QPoint&) { return &view; });
    CChooseObject* list = panel->list();
    list->doItemsLayout();
    const QPoint flat = onScreen(*panel, list->visualItemRect(list->item(0)).center());
    const QPoint over = onScreen(&view, QPoint(100, 100));
    const struct
    {
        const char* name;
        bool release; // released over the view before any move reached it
    } cases[] = {{"straight onto the view", false}, {"released over the view", true}};
    for (const auto& c : cases) {
        // The last drag's drop was consumed just now: no tick has seen the
        // pointer back over the panel yet.
        scenes.dropState = ISceneMag::DROP_CONSUMED;
        planHook = 0;
        send(list->viewport(), QEvent::MouseButtonPress, flat, Qt::LeftButton, Qt::LeftButton);
        ASSERT_TRUE(list->dragging()) << c.name;
        panel->OnDragTimer();
        // No move over the panel: the first one the list sees is over the view.
        if (c.release) {
            send(list->viewport(), QEvent::MouseButtonRelease, over, Qt::NoButton, Qt::LeftButton);
            EXPECT_EQ(scenes.dropState, ISceneMag::DROP_PENDING) << c.name;
            QMouseEvent move(QEvent::MouseMove, QPointF(100, 100), QPointF(over), Qt::NoButton, Qt::NoButton,
                             Qt::NoModifier);
            QApplication::sendEvent(&view, &move);
        } else {
            send(list->viewport(), QEvent::MouseMove, over, Qt::LeftButton);
            send(list->viewport(), QEvent::MouseButtonRelease, over, Qt::NoButton, Qt::LeftButton);
        }
        EXPECT_EQ(scenes.dropState, ISceneMag::DROP_CONSUMED) << c.name;
        EXPECT_EQ(planHook, 1) << c.name;
        EXPECT_EQ(scenes.currentPlanName(), "nestiva_flat.2dhouse") << c.name;
    }
    EXPECT_TRUE(messages_.empty());
}

TEST_F(SamplePanel, DragsHandedOverToTheViews)
{
    const struct
    {
        int view; // BaseView kind: 1 plan, 2 3D
        const char* category;
        const char* caption;
        bool planOpened;
    } cases[] = {
        {1, "户型", "样板户型", true},   {2, "户型", "样板户型", true},     {1, "客厅家具", "茶几", false},
        {2, "客厅家具", "茶几", false}, {1, "墙纸", "条纹墙纸", false},    {2, "地板", "白色大理石", false},
        {1, "灯具", "ghost.mesh", false},
    };
    for (const auto& c : cases) {
        ResourceMag library;
        library.addResourceToFolder("ghost.mesh", 5);
        ISceneMag scenes;
        int planHook = 0;
        scenes.setPlanOpenedHook([&] { ++planHook; });
        FakeView view(c.view, QRect(500, 200, 300, 300));
        auto panel = shownPanel(library);
        panel->setViewFinder([&](const QPoint& p) { return view.frameGeometry().contains(p) ? &view : nullptr; });
        choose(*panel, c.category);
        const auto found = panel->list()->findItems(c.caption, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << c.caption;
        pressRow(*panel, panel->list()->row(found[0]));
        EXPECT_EQ(scenes.dropState, ISceneMag::DROP_PENDING) << c.caption;
        // Out of the panel over the view, the list (which keeps the pointer) hands the moves on.
        const QPoint over = onScreen(&view, QPoint(150, 150));
        send(panel->list()->viewport(), QEvent::MouseMove, QPoint(300, 300), Qt::LeftButton); // over nothing
        EXPECT_EQ(scenes.dropState, ISceneMag::DROP_PENDING) << c.caption;
        send(panel->list()->viewport(), QEvent::MouseMove, over, Qt::LeftButton);
        send(panel->list()->viewport(), QEvent::MouseMove, over + QPoint(5, 5), Qt::LeftButton);
        send(panel->list()->viewport(), QEvent::MouseButtonRelease, over + QPoint(5, 5), Qt::NoButton,
             Qt::LeftButton);
        EXPECT_EQ(view.moves, 2) << c.caption;
        EXPECT_EQ(view.releases, 1) << c.caption;
        EXPECT_EQ(scenes.dropState, ISceneMag::DROP_CONSUMED) << c.caption;
        EXPECT_EQ(planHook, c.planOpened ? 1 : 0) << c.caption;
        EXPECT_EQ(scenes.currentPlanName(), c.planOpened ? "nestiva_flat.2dhouse" : "") << c.caption;
        if (c.planOpened) {
            EXPECT_EQ(scenes.get2DScene().document().plan().walls().size(), 15u);
        }
        EXPECT_FALSE(panel->list()->dragging());
        // The next tick over the panel ends the consumed drag.
        QCursor::setPos(panel->frameGeometry().center());
        panel->OnDragTimer();
        if (QCursor::pos() == panel->frameGeometry().center()) {
            EXPECT_EQ(scenes.dropState, ISceneMag::DROP_NONE) << c.caption;
        }
    }
    EXPECT_TRUE(messages_.empty());
}

TEST_F(SamplePanel, AnUnreadablePlanIsReportedAndTheHookDoesNotRun)
{
    std::ofstream(work_.file("plan/nestiva_flat.2dhouse"), std::ios::trunc) << "not a plan\n";
    ResourceMag library;
    ISceneMag scenes;
    int planHook = 0;
    scenes.setPlanOpenedHook([&] { ++planHook; });
    FakeView view(1, QRect(500, 200, 300, 300));
    auto panel = shownPanel(library);
    panel->setViewFinder([&](const QPoint&) { return &view; });
    choose(*panel, "户型");
    pressRow(*panel, 0);
    send(panel->list()->viewport(), QEvent::MouseMove, onScreen(&view, QPoint(100, 100)), Qt::LeftButton);
    EXPECT_EQ(scenes.dropState, ISceneMag::DROP_CONSUMED);
    EXPECT_EQ(planHook, 0);
    EXPECT_EQ(messages_, (std::vector<std::string>{"房型文件读取失败：plan/nestiva_flat.2dhouse"}));
}

TEST_F(SamplePanel, PressAndReleaseOverThePanelDropsNothing)
{
    ResourceMag library;
    ISceneMag scenes;
    auto panel = shownPanel(library);
    FakeView view(1, QRect(500, 200, 300, 300));
    panel->setViewFinder([&](const QPoint&) { return &view; });
    pressRow(*panel, 2);
    EXPECT_EQ(scenes.dropState, ISceneMag::DROP_PENDING);
    const QPoint inside = onScreen(*panel, QPoint(30, 30));
    send(panel->list()->viewport(), QEvent::MouseButtonRelease, inside, Qt::NoButton, Qt::LeftButton);
    send(panel->list()->viewport(), QEvent::MouseMove, inside, Qt::NoButton);
    EXPECT_EQ(view.moves + view.releases, 0);
    EXPECT_FALSE(panel->list()->dragging());
    QCursor::setPos(inside);
    panel->OnDragTimer();
    if (QCursor::pos() == inside) {
        EXPECT_EQ(scenes.dropState, ISceneMag::DROP_NONE);
    }
}

} // namespace
