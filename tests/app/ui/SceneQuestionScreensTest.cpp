// The save questions in the running program as a new user meets them, on an
// X display under the window manager against the loopback server, with the
// program's own message boxes (each photographed over the program, then
// answered): a new scene, a chair dropped into it (no house), the sample
// scene dropped from the library: the replace and save questions come, and
// the opened scene, saved again, holds only its own three models; a new
// scene, a chair, the close: the exit question comes, Yes says that a scene
// without a house cannot be saved and the program stays, No ends it.
// Screenshots go to <build>/screenshots/question_*.png.
#include <gtest/gtest.h>

#include "ProgramOnDisplay.h"

#include "app/ui/CChildFrame.h"
#include "app/ui/CDomivoApp.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/ProgramParts.h"
#include "folders/folderMag.h"
#include "platform/corelane/IWorld.h"
#include "platform/win/MessageBox.h"
#include "platform/win_gui/DialogRunner.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "scene3d/SceneSaveFlow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

using on_display::shoot;
using on_display::waitUntil;

namespace {

constexpr int ID_NEW_SCENE = 32899, ID_SAVE = 32883;

// Answers the program's own message boxes as they open: every text is
// recorded, the first box of a text that has a shot name is photographed
// over the program, then the button of the answer is clicked. A text
// without an answer gets No or OK, as from a user who keeps nothing.
class BoxAnswerer
{
public:
    BoxAnswerer()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { look(); });
        timer_.start(30);
    }
    // Answers for one text, used in turn; the last one stays.
    std::map<std::string, std::vector<int>> answers;
    std::map<std::string, QString> shots;
    std::vector<std::string> seen;

private:
    void look()
    {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (busy_ || !box || !box->isVisible() || box->property("answered").toBool())
            return;
        busy_ = true;
        box->setProperty("answered", true);
        const std::string text = box->text().toStdString();
        seen.push_back(text);
        auto shot = shots.find(text);
        if (shot != shots.end()) {
            shoot(shot->second);
            shots.erase(shot);
        }
        int answer = box->button(QMessageBox::No) ? win::IDNO : win::IDOK;
        auto it = answers.find(text);
        if (it != answers.end() && !it->second.empty()) {
            answer = it->second.front();
            if (it->second.size() > 1)
                it->second.erase(it->second.begin());
        }
        QAbstractButton* button = box->button(answer == win::IDYES  ? QMessageBox::Yes
                                              : answer == win::IDNO ? QMessageBox::No
                                                                    : QMessageBox::Ok);
        if (button)
            button->click();
        else
            ADD_FAILURE() << "no button for the answer to " << text;
        busy_ = false;
    }

    QTimer timer_;
    bool busy_ = false;
};

std::size_t models(I3DScene& scene)
{
    std::map<std::string, int> names, parts;
    scene.listModelIds(names, parts);
    return names.size();
}

// The models a scene file holds.
std::size_t nodesInFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t n = 0;
    for (std::size_t at = text.find("<node "); at != std::string::npos; at = text.find("<node ", at + 1))
        ++n;
    return n;
}

// The library panel's drop: the button went down over the panel, the next
// move over the view drops the resource; a model follows the cursor until
// the release places it.
void drop(ISceneMag& scenes, QWidget* view, const std::string& name)
{
    scenes.dropResourceName = name;
    scenes.dropState = ISceneMag::DROP_PENDING;
    const QPoint p(view->width() / 2, view->height() / 2);
    QMouseEvent move(QEvent::MouseMove, p, view->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, p, view->mapToGlobal(p), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(view, &release);
}

void repaint(QWidget* view)
{
    view->update();
    QTest::qWait(200);
}

} // namespace

TEST(SceneQuestionScreens, FurnitureWithoutAHouseIsAskedAboutBeforeAnOpenAndAtTheClose)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs an X display (run under xvfb-run)";
    ASSERT_TRUE(on_display::windowManagerRunning()) << "needs a window manager: run it through bash scripts/own-display";
    on_display::LoopbackServer server;
    ASSERT_TRUE(server.start());
    int step = 0;
    setDialogRunner([&](QDialog& dialog) { return on_display::answerAccountDialog(dialog, ++step, "fang"); });
    win::setMessageBoxFunction({}); // the program's own boxes

    CDomivoApp::staticConstruction(NESTIVA_MEDIA_DIR);
    // The sample scene and its models in the user's library, as a package would bring them.
    for (const char* folder : {"mesh", "res", "texture", "lightmap", "pic", "plan", "scene", "resourcexml", "library"})
        std::filesystem::copy(std::string(NESTIVA_TEST_DATA "/scene3d/") + folder,
                              CDomivoApp::startFolder() + "/" + folder,
                              std::filesystem::copy_options::recursive |
                                  std::filesystem::copy_options::overwrite_existing);
    const std::string replaceQuestion = ISceneMag::kReplaceSceneQuestion;
    const std::string saveQuestion = SceneSaveFlow::kSaveScene;
    const std::string saveOldQuestion = SceneSaveFlow::kSaveOldScene;
    const std::string closeQuestion = CMainFrame::kCloseQuestion;
    const std::string noScene = SceneSaveFlow::kNoScene;
    {
        CDomivoApp app(*qApp, {}, std::string(NESTIVA_BINARY_DIR) + "/bin/nestiva");
        installProgramParts(app);
        ASSERT_EQ(app.InitInstance(), CDomivoApp::kGoOn);
        BoxAnswerer boxes;
        bool walked = false;
        const int code = on_display::runUntilFrameCloses(app, [&](CMainFrame& frame) {
            ISceneMag* scenes = ISceneMag::getInstance();
            ASSERT_NE(scenes, nullptr);
            I3DScene& scene = scenes->get3DScene();
            QWidget* view = frame.childFrame(CMainFrame::View3DChild)->view();
            ASSERT_TRUE(waitUntil([&] { return scene.graphicsStarted(); }, 10000));
            ASSERT_TRUE(waitUntil([&] { return scene.getWorld()->getWidth() > 600; }, 10000));
            const std::size_t sample = 3; // the sample scene's own models
            const std::string samplePath = folderMag::Instance().getFolder("scene") + "sample_room.xml";
            ASSERT_EQ(nodesInFile(samplePath), sample);

            boxes.seen.clear(); // the login's own boxes
            // 1. A new scene (nothing open yet: no question), a chair dropped into it.
            ASSERT_TRUE(frame.OnCommand(ID_NEW_SCENE));
            EXPECT_TRUE(boxes.seen.empty());
            drop(*scenes, view, "chair.mesh");
            ASSERT_EQ(models(scene), 1u);
            EXPECT_FALSE(scene.hasHouse());
            repaint(view);
            shoot("question_1_chair_without_house");

            // 2. The sample scene dropped from the library: go on (Yes), do
            // not save the chair (No). The opened scene holds its own models.
            boxes.answers = {{replaceQuestion, {win::IDYES}}, {saveQuestion, {win::IDNO}}};
            boxes.shots = {{saveQuestion, "question_2_save_before_the_open"}};
            drop(*scenes, view, "sample_room.xml");
            EXPECT_EQ(boxes.seen, (std::vector<std::string>{replaceQuestion, saveQuestion}));
            EXPECT_EQ(scenes->sceneName, "sample_room.xml");
            EXPECT_EQ(models(scene), sample) << "the chair of the new scene joined the opened one";
            repaint(view);
            shoot("question_3_sample_opened");

            // 3. Saved (Ctrl+S): its file keeps its three models.
            boxes.seen.clear();
            ASSERT_TRUE(frame.OnCommand(ID_SAVE));
            EXPECT_TRUE(boxes.seen.empty()) << boxes.seen.front();
            EXPECT_EQ(nodesInFile(samplePath), sample);

            // 4. A new scene (its question answered No), a chair dropped again.
            boxes.answers = {{saveOldQuestion, {win::IDNO}}};
            ASSERT_TRUE(frame.OnCommand(ID_NEW_SCENE));
            EXPECT_EQ(boxes.seen, (std::vector<std::string>{saveOldQuestion}));
            EXPECT_EQ(models(scene), 0u);
            drop(*scenes, view, "chair.mesh");
            ASSERT_EQ(models(scene), 1u);

            // 5. The close asks. Yes: a scene without a house cannot be saved,
            // which is said, and the program stays; closed again, No ends it.
            boxes.seen.clear();
            boxes.answers = {{closeQuestion, {win::IDYES, win::IDNO}}};
            boxes.shots = {{closeQuestion, "question_4_close"}, {noScene, "question_5_nothing_to_save"}};
            EXPECT_FALSE(frame.close());
            EXPECT_EQ(boxes.seen, (std::vector<std::string>{closeQuestion, noScene}));
            EXPECT_TRUE(frame.isVisible());
            EXPECT_EQ(models(scene), 1u);
            walked = true;
            boxes.seen.clear();
            EXPECT_TRUE(frame.close());
            EXPECT_EQ(boxes.seen, (std::vector<std::string>{closeQuestion}));
        });
        EXPECT_EQ(code, 0);
        EXPECT_TRUE(walked);
        app.ExitInstance();
    }
    setDialogRunner(nullptr);
    win::setMessageBoxFunction(nullptr);
}
