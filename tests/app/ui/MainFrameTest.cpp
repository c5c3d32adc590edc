// The main frame: hidden until the login, the view switches of the tool-bar
// messages, capture and print of the active view, the close question, the
// hand-over of a second instance, the roam walk loop.
#include <gtest/gtest.h>

#include "input/HeldKeys.h"
#include "bus/MessageService.h"
#include "app/ui/BaseView.h"
#include "app/ui/CChildFrame.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/CMuneDlg.h"
#include "app/ui/CollabSetup.h"
#include "collab/TalkMessages.h"
#include "collab/ui/CTalkDlg.h"
#include "resource_library/ui/CStorageDlg.h"
#include "collab/ui/CInputTempUserName.h"
#include "platform/win_gui/DialogRunner.h"
#include "app/ui/DoPrintDlg.h"
#include "app/ui/C2DHomeView.h"
#include "app/ui/PlanFrameLink.h"
#include "plan2d/doc/I2DScene.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "app/ui/PrintPreview.h"
#include "app/ui/WalkTarget.h"
#include "platform/win/MessageBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QPrinter>
#include <QTest>
#include <QDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>
#include <QLineEdit>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A view whose picture can be made to fail.
class TestView : public BaseView
{
public:
    // The kind number is handed to BaseView unchanged; the colour is what the capture test later
    // reads back at pixel (5, 5) of the saved file, which proves the picture came from this view.
    TestView(int kind, QColor colour, QWidget* parent) : BaseView(kind, parent), colour_(colour) {}
    // Fails without writing anything while fail is set; otherwise it fills a 200 x 100 picture
    // with the view's colour and returns whatever BaseView::saveImage reports for the given path.
    bool saveViewImage(std::string& path) override
    {
        if (fail)
            return false;
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(colour_);
        return saveImage(image, path);
    }
    // Set by the capture and print tests on the frame's 3D view to make its picture fail.
    bool fail = false;

private:
    QColor colour_;
};

// Each test gets a new message bus, a new frame and an intercepted message box, so no state
// carries from one test to the next.
class MainFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        bus_ = std::make_unique<MessageService>();
        // No real message box can block a test: every text is recorded in messages and the box
        // returns answer. The previous function is kept so TearDown can put it back.
        previousBox_ = win::setMessageBoxFunction([this](const std::string& text, const std::string&, int) {
            messages.push_back(text);
            return answer;
        });
        // Templates are set before any test logs in, so the children the frame makes at login are
        // these views.
        frame_ = std::make_unique<CMainFrame>();
        CMainFrame::Templates t;
        // Only the 3D view is a TestView; its pointer lands in view3D_ when the frame builds it.
        // The web child is a plain QWidget, not a BaseView, which the capture test relies on.
        t.plan = [](QWidget* p) -> QWidget* { return new C2DHomeView(p); };
        t.view3D = [this](QWidget* p) -> QWidget* { return view3D_ = new TestView(2, QColor(10, 200, 30), p); };
        t.web = [](QWidget* p) -> QWidget* { return new QWidget(p); };
        frame_->setTemplates(t);
        // Resources are recorded here instead of downloaded; the start-resource and
        // second-instance tests compare this list.
        frame_->hooks().queueDownload = [this](const std::string& name) { downloads.push_back(name); };
    }
    void TearDown() override
    {
        // The frame goes before the bus it was created after; then the global message box function
        // and the dialog runner are reset, since several tests install runners that capture their
        // own locals.
        frame_.reset();
        bus_.reset();
        win::setMessageBoxFunction(previousBox_);
        setDialogRunner(nullptr);
    }
    // The panels appear only once the event loop has run after setLoggedIn, so this spins the loop
    // until panelsMade() is true or three seconds pass.
    void logIn()
    {
        frame_->setLoggedIn();
        waitUntil([&] { return frame_->panelsMade(); });
    }
    // Processes events in 10 ms slices until done() or the time limit; a timeout is not a failure
    // by itself, the caller's next expectation reports it.
    static void waitUntil(const std::function<bool()>& done, int ms = 3000)
    {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // The checks placed straight after send rely on the frame reacting to the message within this
    // call.
    void send(int id) { bus_->sendMessage(std::make_shared<MessageData>(id, id)); }

    std::unique_ptr<MessageService> bus_;
    std::unique_ptr<CMainFrame> frame_;
    // Null until the frame builds its 3D view at login.
    TestView* view3D_ = nullptr;
    win::MessageBoxFunction previousBox_;
    std::vector<std::string> messages;
    std::vector<std::string> downloads;
    // Yes by default; the close test sets it per case.
    int answer = win::IDYES;
};

} // namespace

TEST_F(MainFrameTest, StaysHiddenUntilTheLoginThenMakesItsPanels)
{
    // Gives the frame's polling timer time to run; before login it must neither show the frame nor
    // make the panels.
    QTest::qWait(100); // timer 1 polls
    EXPECT_FALSE(frame_->isVisible());
    EXPECT_FALSE(frame_->panelsMade());
    // Set before login yet queued only after it; the quotes and the nvsx: prefix are stripped, so
    // the download list holds just chair01.
    frame_->setStartResource("\"nvsx:chair01\"");
    logIn();
    EXPECT_TRUE(frame_->isVisible());
    EXPECT_EQ(frame_->windowTitle(), "Nestiva_(V1.0)");
    EXPECT_EQ(frame_->activeChild(), CMainFrame::View3DChild);
    ASSERT_NE(frame_->toolBar(), nullptr);
    EXPECT_EQ(frame_->toolBar()->panelMode(), 3);
    EXPECT_EQ(downloads, (std::vector<std::string>{"chair01"}));
}

TEST_F(MainFrameTest, ToolBarMessagesSwitchTheViews)
{
    logIn();
    int views = 0;
    // Each call appends one digit, mode + 1, so the order of calls is kept. Worked: setViewMode(1)
    // gives 2, then setViewMode(0) gives 2 * 10 + 1 = 21; the other four messages must not call
    // it.
    frame_->hooks().setViewMode = [&](int mode) { views = views * 10 + mode + 1; };
    // One message and what it must leave behind: the active child and the tool-bar panel mode (2
    // plan, 3 3D, 4 web in this table).
    struct Step
    {
        int message;
        CMainFrame::Child active;
        int panelMode;
    } steps[] = {
        {10020, CMainFrame::PlanChild, 2},   {10028, CMainFrame::View3DChild, 3},
        {10031, CMainFrame::WebChild, 4},    {10021, CMainFrame::View3DChild, 3},
        {10050, CMainFrame::WebChild, 4},    {10020, CMainFrame::PlanChild, 2},
    };
    for (const Step& s : steps) {
        send(s.message);
        EXPECT_EQ(frame_->activeChild(), s.active) << s.message;
        EXPECT_EQ(frame_->toolBar()->panelMode(), s.panelMode) << s.message;
        // The child frame of the expected child must be shown, not only marked active.
        EXPECT_TRUE(frame_->childFrame(s.active)->isVisible());
    }
    EXPECT_EQ(views, 2 * 10 + 1); // top view (10028), then free view (10021)

    // With the collaborating hook true, 10031 still switches to the web view, but 10020 is
    // refused: the web child stays active and the refusal text is shown.
    frame_->hooks().collaborating = [] { return true; };
    send(10031);
    send(10020);
    EXPECT_EQ(frame_->activeChild(), CMainFrame::WebChild);
    EXPECT_EQ(messages.back(), "协同编辑下不能对房屋结构进行修改，请退出协同编辑后在进行处理！");
}

TEST_F(MainFrameTest, ThePlanSceneAnswersTheToolBarAndTheDxfImport)
{
    ISceneMag scenes;
    // Linked before login so the plan scene receives the tool-bar messages and the frame's
    // planWallCount hook comes from the scene.
    linkPlanToFrame(*frame_, scenes);
    logIn();
    I2DScene& scene = scenes.get2DScene();
    PlanModel& plan = scene.document().plan();

    send(10020); // plan view, drawing started
    EXPECT_TRUE(scene.drawing());
    // A corner with no wall yet; 10021 must end the chain, drop that lone corner and leave the
    // wall count hook at zero.
    plan.addCorner(5, 5); // a chain's first corner
    send(10021);          // the rooms are built: the chain ends, its bare corner goes
    EXPECT_FALSE(scene.drawing());
    EXPECT_TRUE(plan.corners().empty());
    EXPECT_EQ(frame_->hooks().planWallCount(), 0);

    // The snapshot holds no wall; 10035 returns the plan to it and 10036 brings the added wall
    // back, one wall in all.
    scene.document().pushUndo();
    plan.addWallBetween({0, 0}, {100, 0}, 20.f, 175.f);
    send(10035);
    EXPECT_TRUE(plan.walls().empty());
    send(10036);
    EXPECT_EQ(plan.walls().size(), 1u);

    std::string offered;
    // Replaces the open dialog: records the filter offered and answers with a test-data DXF path
    // as if the user picked it.
    frame_->setOpenFileChooser([&](const QString& filter, std::string& path) {
        offered = filter.toStdString();
        path = std::string(NESTIVA_TEST_DATA) + "/plan2d/two_rooms.dxf";
        return true;
    });
    // The import must not leave the process in another working folder.
    const QString folder = QDir::currentPath();
    // OnCommand reports the command as handled; the DXF becomes the plan's underlay, the plan
    // child is activated and the drawing follows the pan.
    EXPECT_TRUE(frame_->OnCommand(32884));
    EXPECT_NE(scene.document().underlay(), nullptr);
    EXPECT_EQ(frame_->activeChild(), CMainFrame::PlanChild);
    EXPECT_TRUE(scene.cadFollowsPan());
    EXPECT_EQ(QDir::currentPath(), folder);
    EXPECT_NE(offered.find("*.dxf"), std::string::npos);
}

TEST_F(MainFrameTest, FullScreenAndBack)
{
    logIn();
    // Full screen sets the tool bar to auto-hide and moves the 3D child frame to y = -2; 10040
    // restores y = 64 and turns auto-hide off.
    send(10039);
    EXPECT_EQ(frame_->mode(), CMainFrame::Mode::FullScreen);
    EXPECT_TRUE(frame_->toolBar()->autoHide());
    EXPECT_EQ(frame_->childFrame(CMainFrame::View3DChild)->y(), -2);
    // At the top edge, so that it can hide there.
    QPoint hidden, restore;
    // For a 1000 x 768 screen this yields the hidden and restored positions only when the
    // placement allows the bar to hide at an edge.
    EXPECT_TRUE(CMuneDlg::edgePositions(frame_->toolBar()->placement(), 1000, 768, hidden, restore));
    send(10040);
    EXPECT_EQ(frame_->mode(), CMainFrame::Mode::Normal);
    EXPECT_FALSE(frame_->toolBar()->autoHide());
    EXPECT_EQ(frame_->childFrame(CMainFrame::View3DChild)->y(), 64);
}

TEST_F(MainFrameTest, MinimisingHidesThePanelsAndRestoringBringsThemBack)
{
    logIn();
    QWidget library(frame_.get()), talk(frame_.get());
    frame_->setSidePanels(&library, &talk);
    frame_->setWindowState(Qt::WindowMinimized);
    QEvent change(QEvent::WindowStateChange);
    // The state-change event is sent by hand so the frame's handler runs at once instead of
    // waiting on the window system.
    QApplication::sendEvent(frame_.get(), &change);
    EXPECT_FALSE(frame_->toolBar()->isVisible());
    EXPECT_FALSE(library.isVisible());
    frame_->setWindowState(Qt::WindowMaximized);
    QApplication::sendEvent(frame_.get(), &change);
    EXPECT_TRUE(frame_->toolBar()->isVisible());
    EXPECT_TRUE(library.isVisible());
    EXPECT_TRUE(talk.isVisible());

    // Panel moves: 100 pixels down or up, only for the two side panels.
    library.move(4, 117);
    // True moves down by 100 pixels, false moves up: (4, 117) to (4, 217) and back to (4, 117).
    frame_->onPanelMove(&library, true);
    EXPECT_EQ(library.pos(), QPoint(4, 217));
    frame_->onPanelMove(&library, false);
    EXPECT_EQ(library.pos(), QPoint(4, 117));
    const QPoint barAt = frame_->toolBar()->pos();
    // The tool bar is neither of the two side panels, so it stays where it was.
    frame_->onPanelMove(frame_->toolBar(), true);
    EXPECT_EQ(frame_->toolBar()->pos(), barAt);
    // Detached before the local widgets are destroyed at the end of this scope, so the frame keeps
    // no pointer to them.
    frame_->setSidePanels(nullptr, nullptr);
}

TEST_F(MainFrameTest, CaptureSavesTheActiveViewWithTheChosenExtension)
{
    logIn();
    const fs::path dir = fs::current_path() / "cap.dir";
    fs::create_directories(dir);
    // Gives a name with no extension and picks filter index 2; the frame appends the extension for
    // that index, giving shot.png.
    frame_->setSaveFileChooser([&](const QString&, std::string& path, int& index) {
        path = (dir / "shot").string();
        index = 2;
        return true;
    });
    frame_->OnCommand(CMainFrame::ID_CAPTURE);
    EXPECT_EQ(frame_->capturePath(), (dir / "shot.png").string());
    // The file may be written after OnCommand returns, so the test waits for it.
    waitUntil([&] { return fs::exists(dir / "shot.png"); });
    QImage saved(QString::fromStdString((dir / "shot.png").string()));
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.pixelColor(5, 5), QColor(10, 200, 30));

    // The web view is no BaseView: its picture is taken all the same.
    send(10031);
    frame_->OnCommand(CMainFrame::ID_CAPTURE);
    EXPECT_EQ(frame_->capturePath(), (dir / "shot.png").string());
    // Removed first, so its reappearance proves the web view's picture was written, although that
    // view is no BaseView.
    fs::remove(dir / "shot.png");
    waitUntil([&] { return fs::exists(dir / "shot.png"); });
    EXPECT_TRUE(fs::exists(dir / "shot.png"));
    EXPECT_TRUE(messages.empty());

    // A picture that cannot be written is reported.
    send(10021);
    view3D_->fail = true;
    frame_->OnCommand(CMainFrame::ID_CAPTURE);
    waitUntil([&] { return !messages.empty(); });
    EXPECT_EQ(messages, (std::vector<std::string>{CMainFrame::kPictureFailedText}));
    fs::remove_all(dir);
}

TEST_F(MainFrameTest, PrintingMakesAFreshPictureAndPrintsItToPdf)
{
    logIn();
    const fs::path pdf = fs::current_path() / "printed.pdf";
    fs::remove(pdf);
    // A setup-only request is cancelled; a real print goes to a PDF file so its result can be
    // checked on disk.
    DoPrintDlg::setPrinterChooser([&](QPrinter& printer, bool setupOnly, QWidget*) {
        if (setupOnly)
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromStdString(pdf.string()));
        return true;
    });
    int dialogs = 0;
    bool printed = false;
    QSize previewPicture, pictureSize;
    // Stands in for exec: sizes the dialog so its preview area is 400 x 400, records the preview
    // and source picture sizes, prints and returns 0.
    setDialogRunner([&](QDialog& d) {
        ++dialogs;
        auto& print = dynamic_cast<DoPrintDlg&>(d);
        // Worked: a 400 x 200 source fits the 400 x 400 area as 400 x 200, so one side must be 400
        // and the width-to-height ratio must match within 0.02.
        print.resize(425, 525); // preview 400 x 400
        print.show();
        previewPicture = print.preview()->picture().size();
        pictureSize = QImage(QString::fromStdString(CMainFrame::kPrintPicture)).size();
        printed = print.OnPrint();
        return 0;
    });
    send(10023);
    waitUntil([&] { return dialogs > 0; });
    EXPECT_TRUE(printed);
    EXPECT_TRUE(fs::exists(pdf));
    EXPECT_GT(fs::file_size(pdf), 100u);
    // The preview keeps the picture's proportions, as the page does.
    EXPECT_TRUE(previewPicture.width() == 400 || previewPicture.height() == 400) << previewPicture.width();
    EXPECT_NEAR(double(previewPicture.width()) / previewPicture.height(),
                double(pictureSize.width()) / pictureSize.height(), 0.02);
    EXPECT_TRUE(fs::exists(CMainFrame::kPrintPicture));

    // With a view that cannot save, the old picture is gone and nothing is printed.
    view3D_->fail = true;
    dialogs = 0;
    send(10023);
    waitUntil([&] { return !messages.empty(); });
    // Leaves time for a print dialog that would open late, so a dialog count of zero means none
    // came.
    QTest::qWait(200);
    EXPECT_EQ(dialogs, 0);
    EXPECT_FALSE(fs::exists(CMainFrame::kPrintPicture));
    EXPECT_EQ(messages, (std::vector<std::string>{CMainFrame::kPictureFailedText}));
    DoPrintDlg::setPrinterChooser(nullptr);
    fs::remove(pdf);
}

// A print the printer refuses (here a PDF file that cannot be written) says so.
TEST_F(MainFrameTest, ARefusedPrintIsReported)
{
    // No login is needed: the dialog is built straight on a picture file written here.
    const fs::path dir = fs::current_path() / "print_refused";
    fs::create_directories(dir);
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(QString::fromStdString((dir / "pic.bmp").string()), "BMP"));
    DoPrintDlg::setPrinterChooser([&](QPrinter& printer, bool, QWidget*) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        // The missing folder is never created, so the PDF cannot be written and OnPrint must
        // return false with the print failure text.
        printer.setOutputFileName(QString::fromStdString((dir / "missing/out.pdf").string()));
        return true;
    });
    DoPrintDlg dialog((dir / "pic.bmp").string(), nullptr);
    EXPECT_FALSE(dialog.OnPrint());
    EXPECT_EQ(messages, (std::vector<std::string>{DoPrintDlg::kPrintFailedText}));
    DoPrintDlg::setPrinterChooser(nullptr);
    fs::remove_all(dir);
}

TEST_F(MainFrameTest, CloseAsksWithWallsOrModelsAndStaysOpenWhenTheSaveFails)
{
    logIn();
    int walls = 0, saves = 0;
    bool models = false, saveWorks = false;
    // The close question depends only on these hooks: the plan's wall count and whether the scene
    // holds work.
    frame_->hooks().planWallCount = [&] { return walls; };
    frame_->hooks().sceneHoldsWork = [&] { return models; };
    frame_->hooks().saveForClose = [&] {
        ++saves;
        return saveWorks;
    };
    // One close attempt: walls and models set what there is to save, answer is the reply to the
    // question, saveWorks is the result of the save, and the last three fields are the expected
    // outcome.
    struct Case
    {
        int walls;
        bool models;
        int answer;
        bool saveWorks;
        bool closes;
        int saves;
        bool asked;
    } cases[] = {
        {0, false, win::IDYES, false, true, 0, false}, // nothing to save
        {2, false, win::IDNO, false, true, 0, true},   // not saved on No
        {2, false, win::IDYES, false, false, 1, true}, // failed save keeps the frame
        {2, false, win::IDYES, true, true, 1, true},
        {0, true, win::IDNO, false, true, 0, true},    // furniture without a house
        {0, true, win::IDYES, false, false, 1, true},
    };
    // Worked for the third case: two walls, so the question is asked; Yes calls the save once; it
    // fails and close() returns false with the frame still open.
    for (const Case& c : cases) {
        walls = c.walls;
        models = c.models;
        answer = c.answer;
        saveWorks = c.saveWorks;
        saves = 0;
        messages.clear();
        // Shown again each round, since a case that closes hides the frame.
        frame_->show();
        EXPECT_EQ(frame_->close(), c.closes);
        EXPECT_EQ(saves, c.saves);
        EXPECT_EQ(!messages.empty(), c.asked);
        if (c.asked) {
            EXPECT_EQ(messages[0], CMainFrame::kCloseQuestion);
        }
    }
}

TEST_F(MainFrameTest, SecondInstanceHandOverQueuesTheResource)
{
    // Quoted or bare lines with the nvsx: prefix are queued, with a trailing slash dropped (table/
    // gives table); a line without the prefix and one with an empty name queue nothing.
    for (const std::string line : {"\"nvsx:sofa2\"", "nvsx:table/", "garbage", "\"nvsx:\""})
        frame_->onCopyData(line);
    EXPECT_EQ(downloads, (std::vector<std::string>{"sofa2", "table"}));
}

namespace {

// Records each camera move and each change of the loop's active flag; after the fifth move it
// releases every key, which is what ends the loop.
struct FakeWalk : WalkTarget
{
    bool walking() const override { return walk; }
    void setWalking(bool on) override { walk = on; }
    void setWalkLoopActive(bool on) override { active.push_back(on); }
    void setCameraMoving(bool on) override { moving = on; }
    void moveCamera(double dx, double dz) override
    {
        // Every move must come while the frame has set the camera as moving.
        EXPECT_TRUE(moving);
        moves.emplace_back(dx, dz);
        if (moves.size() == 5)
            HeldKeys::instance().clear(); // every walk key released
    }
    bool walk = true, moving = false;
    std::vector<bool> active;
    std::vector<std::pair<double, double>> moves;
};

} // namespace

TEST_F(MainFrameTest, WalkLoopMovesWhileKeysAreHeldAndEnds)
{
    FakeWalk walk;
    HeldKeys::instance().press('W');
    HeldKeys::instance().press('D');
    QElapsedTimer t;
    t.start();
    // Runs until no walk key is held; the walk is switched off on the way out and the active flag
    // goes true then false.
    frame_->walkLoop(walk);
    EXPECT_EQ(walk.moves.size(), 5u);
    EXPECT_FALSE(walk.walk);
    EXPECT_EQ(walk.active, (std::vector<bool>{true, false}));
    // Five paced steps of about 15 ms each take at least 70 ms (5 * 15 - 5).
    EXPECT_GE(t.elapsed(), 5 * 15 - 5); // paced by the timer, not a busy loop
    for (const auto& [dx, dz] : walk.moves) {
        EXPECT_GT(dx, 0);
        // W and D together move along a diagonal: dx is positive and dz is its negative.
        EXPECT_DOUBLE_EQ(dx, -dz); // diagonal: halved components of one speed
    }
    EXPECT_FALSE(frame_->walkLoopRunning());
}

// W stays held; what comes during the walk decides whether the loop goes on.
// It ends (and the walk with it) when a dialog or a menu opens, when the
// application loses the focus (the release may go elsewhere) and when the
// scene stops walking; mouse input (the look) leaves it walking until W goes
// up. It never spins: each step is paced.
TEST_F(MainFrameTest, WalkLoopEndsWhenTheKeysMayGoElsewhere)
{
    // Counts steps only; the cases check when the loop stops and whether walking is switched off.
    struct HeldWalk : WalkTarget
    {
        bool walking() const override { return walk; }
        void setWalking(bool on) override { walk = on; }
        void setWalkLoopActive(bool) override {}
        void setCameraMoving(bool) override {}
        void moveCamera(double, double) override { ++steps; }
        bool walk = true;
        int steps = 0;
    };
    QDialog* dialog = nullptr;
    QMenu* menu = nullptr;
    // Each interrupt runs 150 ms into the loop, from a timer the loop's own event processing
    // fires.
    const std::vector<std::pair<const char*, std::function<void(HeldWalk&)>>> cases = {
        {"modal dialog", [&](HeldWalk&) {
             dialog = new QDialog(frame_.get());
             // The nested exec runs inside the walk loop; the timer rejects the dialog after 300
             // ms so the case can go on.
             QTimer::singleShot(300, dialog, [&] { dialog->reject(); });
             dialog->exec();
         }},
        {"popup menu", [&](HeldWalk&) {
             menu = new QMenu(frame_.get());
             menu->addAction("x");
             QTimer::singleShot(300, menu, [&] { menu->close(); });
             menu->exec(QPoint(10, 10));
         }},
        {"focus elsewhere", [](HeldWalk&) {
             QEvent deactivate(QEvent::ApplicationDeactivate);
             QCoreApplication::sendEvent(qApp, &deactivate);
         }},
        {"walking stopped", [](HeldWalk& walk) { walk.walk = false; }},
    };
    frame_->show();
    for (const auto& [name, interrupt] : cases) {
        SCOPED_TRACE(name);
        HeldWalk walk;
        HeldKeys::instance().press('W');
        bool running = true;
        // The look while walking: mouse input keeps the walk going.
        QTimer::singleShot(60, frame_.get(), [&] {
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(50, 200), QPointF(50, 200), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(frame_.get(), &press);
            QMouseEvent move(QEvent::MouseMove, QPointF(80, 210), QPointF(80, 210), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(frame_.get(), &move);
        });
        int stepsBefore = -1;
        QTimer::singleShot(150, frame_.get(), [&] {
            EXPECT_TRUE(frame_->walkLoopRunning()) << "the look ended the walk";
            stepsBefore = walk.steps;
            interrupt(walk);
        });
        // A loop that never ends fails here instead of hanging.
        QTimer::singleShot(5000, frame_.get(), [&] {
            if (!running)
                return;
            ADD_FAILURE() << "the walk loop did not end";
            HeldKeys::instance().clear();
            frame_->close(); // ends the loop
        });
        frame_->walkLoop(walk);
        running = false;
        EXPECT_FALSE(walk.walk);
        // At least three steps before the interrupt show the loop was walking; at most 30 more
        // show it stopped soon after.
        EXPECT_GT(stepsBefore, 2);
        EXPECT_LE(walk.steps, stepsBefore + 30) << "walked on for long after it";
        // Apart from the case where the scene itself stopped walking, the loop must also treat W
        // as released, since its release may reach another window.
        if (std::string(name) != "walking stopped") {
            EXPECT_FALSE(HeldKeys::instance().isDown('W')) << "W counts as released";
        }
        HeldKeys::instance().clear();
        // Handles events left over from this case before the next one starts.
        QCoreApplication::processEvents();
    }
    delete dialog;
    delete menu;
}

TEST_F(MainFrameTest, CloseDuringTheWalkLoopIsPassedOn)
{
    FakeWalk walk;
    HeldKeys::instance().press('W');
    frame_->show();
    // Asked for while the loop runs: the loop ends, and the close happens only after walkLoop has
    // returned, within one second.
    QTimer::singleShot(50, frame_.get(), [&] { frame_->close(); });
    frame_->walkLoop(walk);
    HeldKeys::instance().clear();
    EXPECT_TRUE(frame_->isVisible());
    waitUntil([&] { return !frame_->isVisible(); }, 1000);
    EXPECT_FALSE(frame_->isVisible());
}

// 32861 asks for the password (the next scene opened joins with it), leaving
// a shared scene first; 32862 leaves; the frame's collaborating hook follows
// the scene manager (10020 is refused while collaborating).
TEST_F(MainFrameTest, PrepareAndLeaveSharedEditing)
{
    ISceneMag scenes;
    // The online check always answers true here, so 32861 never meets the offline case.
    linkCollaborationCommands(*frame_, scenes, [] { return true; });
    logIn();
    std::vector<unsigned> sent;
    scenes.get3DScene().net().setSender([&sent](const yake::net::NetEvent& e) {
        sent.push_back(e.id());
        return true;
    });
    bool confirm = true;
    int asked = 0;
    // Stands in for the password dialog: when confirm is set it enters pw and accepts, otherwise
    // it rejects without an entry.
    setDialogRunner([&](QDialog& dialog) {
        auto& name = dynamic_cast<CInputTempUserName&>(dialog);
        ++asked;
        if (!confirm)
            return int(QDialog::Rejected);
        name.edit()->setText("pw");
        name.OnOK();
        return name.result();
    });
    EXPECT_FALSE(frame_->hooks().collaborating());
    // Preparing with no joined scene sets collaborating and the password but sends nothing.
    ASSERT_TRUE(frame_->OnCommand(32861));
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(scenes.collaborating);
    EXPECT_FALSE(scenes.joined);
    EXPECT_EQ(scenes.collaborationPassword, "pw");
    EXPECT_TRUE(frame_->hooks().collaborating());
    EXPECT_TRUE(sent.empty());
    send(10020);
    EXPECT_EQ(messages.back(), "协同编辑下不能对房屋结构进行修改，请退出协同编辑后在进行处理！");

    // Joined, then prepared again and cancelled: the shared scene is left.
    scenes.joined = true;
    scenes.get3DScene().net().setActive(true);
    confirm = false;
    ASSERT_TRUE(frame_->OnCommand(32861));
    EXPECT_EQ(sent, std::vector<unsigned>{41});
    EXPECT_FALSE(scenes.collaborating);
    EXPECT_FALSE(scenes.joined);
    EXPECT_FALSE(scenes.get3DScene().net().isActive());

    confirm = true;
    ASSERT_TRUE(frame_->OnCommand(32861));
    scenes.joined = true;
    // Leaving a joined scene sends the same event again and switches the frame's collaborating
    // hook off.
    ASSERT_TRUE(frame_->OnCommand(32862));
    EXPECT_EQ(sent, (std::vector<unsigned>{41, 41}));
    EXPECT_FALSE(scenes.collaborating);
    EXPECT_FALSE(scenes.joined);
    EXPECT_FALSE(frame_->hooks().collaborating());
    // Leaving when not collaborating sends nothing.
    ASSERT_TRUE(frame_->OnCommand(32862));
    EXPECT_EQ(sent.size(), 2u);
    setDialogRunner({});
    scenes.get3DScene().net().setSender(nullptr);
}

// The server connection drops while two users share a scene: shared editing
// ends as 32862 ends it, every contact and private chat goes, the user is
// told with the program's own text, and 32861 then says that it needs the
// network instead of preparing a shared scene nobody could join.
TEST_F(MainFrameTest, ALostServerEndsSharedEditingAndEmptiesTheContacts)
{
    ISceneMag scenes;
    bool online = true;
    // The online flag is read each time the check runs, so setting it false later turns 32861 into
    // the offline case.
    linkCollaborationCommands(*frame_, scenes, [&online] { return online; });
    logIn();
    CTalkDlg talk(frame_.get());
    frame_->setSidePanels(nullptr, &talk);
    // Two other clients, ids 5 and 6, give two entries in the contact list; opening the first
    // makes a private chat with id 5.
    collab::s2cEvtClientListMsg list;
    list.ownId = 3;
    list.clients = {{5, "bo"}, {6, "cy"}};
    talk.onNetEvent(list.id(), list);
    ASSERT_EQ(talk.contactList()->count(), 2);
    talk.openChat(talk.contactList()->item(0));
    ASSERT_NE(talk.privateChat(5), nullptr);
    std::vector<unsigned> sent;
    I3DSceneNet& net = scenes.get3DScene().net();
    net.setSender([&sent](const yake::net::NetEvent& e) {
        sent.push_back(e.id());
        return true;
    });
    scenes.collaborating = scenes.joined = true;
    net.setActive(true);
    std::vector<std::pair<std::string, std::string>> boxes;
    // Replaced for this test to keep the caption too; every box answers OK, and the fixture's
    // function is restored at the end.
    const auto previous = win::setMessageBoxFunction([&boxes](const std::string& text, const std::string& caption, int) {
        boxes.emplace_back(text, caption);
        return win::IDOK;
    });
    int asked = 0;
    // Counts any dialog and rejects it; none may open after the connection is lost.
    setDialogRunner([&asked](QDialog&) {
        ++asked;
        return int(QDialog::Rejected);
    });

    online = false;
    // One message box with the connection-lost text, shared editing and the network switched off,
    // and every contact, private chat and public-chat connection cleared.
    endCollaborationOnLoss(*frame_, scenes);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].first, kConnectionLostText);
    EXPECT_EQ(boxes[0].second, "提示");
    EXPECT_FALSE(scenes.collaborating);
    EXPECT_FALSE(scenes.joined);
    EXPECT_FALSE(net.isActive()) << "edits stay on this computer";
    EXPECT_FALSE(frame_->hooks().collaborating());
    EXPECT_EQ(talk.contactList()->count(), 0);
    EXPECT_TRUE(talk.contacts().contacts().empty());
    EXPECT_EQ(talk.privateChat(5), nullptr);
    EXPECT_EQ(talk.publicChat()->connectedCount, 0);

    // Still handled, but offline it shows the offline text and asks no password.
    ASSERT_TRUE(frame_->OnCommand(32861));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[1].first, CStorageDlg::kOffline);
    EXPECT_EQ(asked, 0) << "no password asked for a shared scene nobody can join";
    EXPECT_FALSE(scenes.collaborating);

    win::setMessageBoxFunction(previous);
    setDialogRunner({});
    net.setSender(nullptr);
    // Side panels detached before the local chat dialog is destroyed.
    frame_->setSidePanels(nullptr, nullptr);
}
