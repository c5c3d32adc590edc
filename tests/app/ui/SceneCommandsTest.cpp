// The 3D interaction's windows, offscreen: menu 252's choice after a right
// click, the view's model commands with their dialogs (answered by the
// test), the dialogs' value rules, and the frame link's tool-bar messages.
#include "app/ui/CDomivoView.h"
#include "app/ui/CMainFrame.h"
#include "app/ui/SceneInteractionLink.h"
#include "bus/MessageIds.h"
#include "bus/MessageService.h"
#include "platform/corelane/ISceneNode.h"
#include "platform/win/MessageBox.h"
#include "platform/win_gui/DialogRunner.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "scene3d/ui/CModelHRotateSetDlg.h"
#include "scene3d/ui/CModelPropertyDlg.h"
#include "scene3d/ui/CModelVRotateSetDlg.h"
#include "scene3d/ui/CRotateTypeChoose.h"
#include "tests/support/RecordingGraphicsSystem.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>

#include <gtest/gtest.h>

#include <cmath>

using yake::math::Vector3;

namespace {

// Fills the edits named by control id, ticks checks, then presses OK.
struct Answer
{
    Answer(std::map<int, QString> t = {}, std::vector<int> c = {}) : texts(std::move(t)), checks(std::move(c)) {}
    std::map<int, QString> texts;
    std::vector<int> checks;
    // When ok is false the edits and checks are still filled, then the dialog is rejected without
    // OK.
    bool ok = true;
    // runs counts the dialogs answered, so a test can tell whether a command opened one at all.
    int runs = 0;

    DialogRunnerFunction runner()
    {
        // The lambda captures this, so the Answer must outlive every dialog run through it.
        return [this](QDialog& dialog) {
            ++runs;
            for (const auto& [id, text] : texts)
                if (auto* edit = dialog.findChild<QLineEdit*>(QString::number(id)))
                    edit->setText(text);
            for (int id : checks)
                if (auto* box = dialog.findChild<QCheckBox*>(QString::number(id)))
                    box->click();
            if (!ok)
                return static_cast<int>(QDialog::Rejected);
            // Number-field dialogs go through their own OnOK so their value rules run; any other
            // dialog is accepted directly.
            if (auto* numbers = dynamic_cast<NumberFieldsDlg*>(&dialog))
                numbers->OnOK();
            else
                dialog.accept();
            // Returning result() rather than Accepted lets a dialog whose OnOK refused the input
            // report that refusal.
            return dialog.result();
        };
    }
};

class SceneCommands : public ::testing::Test
{
protected:
    SceneCommands()
    {
        // One box mesh, 100 on each side and centred 50 above the floor, is what every test's
        // model is made from.
        world->addMesh("box.mesh", Vector3(0, 50, 0), Vector3(100, 100, 100));
        // The system name is the same "recording" the registration member registers; 1000 by 659
        // is the view size.
        scene().setGraphicsStart(GraphicsStart{"", "recording", "headless", 1000, 659});
        EXPECT_TRUE(scenes.init3D(nullptr));
        model = scene().createModelFromResource("box.mesh");
        // The model starts as the context model, as if it had just been right-clicked.
        scene().contextModel = model;
        // Every message box text is recorded and answered with boxAnswer; the old handler is kept
        // for the destructor to restore.
        previousBox = win::setMessageBoxFunction([this](const std::string& text, const std::string&, int) {
            boxes.push_back(text);
            return boxAnswer;
        });
    }
    ~SceneCommands() override
    {
        // Clearing the dialog runner keeps a runner capturing this fixture's Answers from
        // outliving them.
        setDialogRunner(nullptr);
        win::setMessageBoxFunction(previousBox);
    }
    I3DScene& scene() { return scenes.get3DScene(); }
    // Gives how many dialogs the command opened, or -1 when OnCommand did not handle the id.
    int command(int id, Answer& answer)
    {
        setDialogRunner(answer.runner());
        return view.OnCommand(id) ? answer.runs : -1;
    }

    MessageService bus;
    std::shared_ptr<recording::RecordingWorld> world = std::make_shared<recording::RecordingWorld>();
    recording::RecordingGraphicsSystem::Registration registration{"recording", world};
    ISceneMag scenes;
    CDomivoView view{nullptr};
    int model = -1;
    win::MessageBoxFunction previousBox;
    std::vector<std::string> boxes;
    // Yes by default; a test sets No to see a refused question.
    int boxAnswer = win::IDYES;
};

} // namespace

// The submenu depends on the context model and view mode: a model gives the model menu, empty
// space in the free view none, a right click in the top view the camera menu.
TEST_F(SceneCommands, RightClickChoosesTheSubMenu)
{
    EXPECT_EQ(view.contextSubMenu(), CDomivoView::MENU_MODEL);
    scene().contextModel = -1;
    EXPECT_EQ(view.contextSubMenu(), CDomivoView::MENU_NONE); // empty space, free view
    scene().viewMode = I3DScene::VIEW_TOP;
    scene().topRightClick = true;
    EXPECT_EQ(view.contextSubMenu(), CDomivoView::MENU_CAMERA);
    ASSERT_NE(view.subMenu(0), nullptr);
    QStringList texts;
    for (QAction* a : view.subMenu(0)->actions())
        texts << a->text();
    EXPECT_EQ(texts, (QStringList{"移动家具", "旋转家具", "调节高度", "删除模型", "设置为灯"}));
    // "设置为灯" asks for the light settings of the model under the click.
    EXPECT_EQ(view.subMenu(0)->actions().last()->data().toInt(), MSG_MODEL_LIGHT_SETTINGS);
}

TEST_F(SceneCommands, DragModeCommandsSetExactlyOne)
{
    // Each command id is paired with the one drag-mode flag it must leave set.
    const struct { int command; bool I3DScene::*flag; } rows[] = {
        {32885, &I3DScene::moveMode}, {32887, &I3DScene::heightMode},
        {32889, &I3DScene::turnMode}, {32891, &I3DScene::tiltMode}};
    for (const auto& row : rows) {
        // All four flags are set first, so the check proves the command clears the other three,
        // not only sets its own.
        scene().moveMode = scene().heightMode = scene().turnMode = scene().tiltMode = true;
        EXPECT_TRUE(view.OnCommand(row.command));
        EXPECT_TRUE(scene().*row.flag) << row.command;
        // The bools are summed as ints; exactly one may be true.
        EXPECT_EQ(int(scene().moveMode) + scene().heightMode + scene().turnMode + scene().tiltMode, 1);
    }
    // 32812 locks top-view rotation and 32882 unlocks it.
    view.OnCommand(32812);
    EXPECT_FALSE(scene().topRotationUnlocked);
    view.OnCommand(32882);
    EXPECT_TRUE(scene().topRotationUnlocked);
    // Wall cut only from the free or the roam view.
    scene().viewMode = I3DScene::VIEW_TOP;
    // From the top view 32920 changes nothing; from roam it enters wall cut and remembers roam as
    // the previous mode.
    view.OnCommand(32920);
    EXPECT_EQ(scene().viewMode, I3DScene::VIEW_TOP);
    scene().viewMode = I3DScene::VIEW_ROAM;
    view.OnCommand(32920);
    EXPECT_EQ(scene().viewMode, I3DScene::VIEW_WALL_CUT);
    EXPECT_EQ(scene().previousViewMode, I3DScene::VIEW_ROAM);
}

TEST_F(SceneCommands, PropertyDialogScalesOrDeletes)
{
    Answer zero{{{CModelPropertyDlg::IDC_SCALE, "0"}}, {CModelPropertyDlg::IDC_STATIC}};
    // One dialog ran: a scale of 0 is ignored, the static tick is applied and the context model is
    // cleared afterwards.
    EXPECT_EQ(command(32811, zero), 1);
    EXPECT_FLOAT_EQ(scene().getModelScale(model), 1); // 0 changes nothing
    EXPECT_TRUE(scene().isModelStatic(scene().getModelEntity(model)));
    EXPECT_EQ(scene().contextModel, -1);

    // The context model is set again before each command because the previous one cleared it.
    scene().contextModel = model;
    Answer notANumber{{{CModelPropertyDlg::IDC_SCALE, "abc"}}};
    setDialogRunner(notANumber.runner());
    view.OnCommand(32811);
    EXPECT_FLOAT_EQ(scene().getModelScale(model), 1); // stays open: nothing applied

    scene().contextModel = model;
    Answer twice{{{CModelPropertyDlg::IDC_SCALE, "2"}}};
    command(32811, twice);
    EXPECT_FLOAT_EQ(scene().getModelScale(model), 2);

    scene().contextModel = model;
    // The delete tick wins over the scale of 5: the model's node is gone.
    Answer remove{{{CModelPropertyDlg::IDC_SCALE, "5"}}, {CModelPropertyDlg::IDC_DELETE}};
    command(32811, remove);
    EXPECT_EQ(scene().getModelNode(model), nullptr);
}

TEST_F(SceneCommands, RotateDialogsTurnByTheRuledAngles)
{
    // For a turn about y alone the quaternion is (cos a/2, 0, sin a/2, 0), so 2·atan2(y, w) gives
    // a, here in degrees.
    auto yawDegrees = [&] {
        yake::math::Quaternion q;
        scene().getModelOrientation(model, q);
        return 2 * std::atan2(q.y, q.w) * 180 / 3.1415926f;
    };
    Answer h{{{CModelHRotateSetDlg::IDC_ANGLE, "30"}}};
    command(32888, h);
    // Entering 30 turns the model by -30 degrees.
    EXPECT_NEAR(yawDegrees(), -30, 1e-3);
    scene().setModelOrientation(model, yake::math::Quaternion());
    Answer big{{{CModelHRotateSetDlg::IDC_ANGLE, "400"}}};
    command(32888, big);
    // 400 is capped to -365, which atan2 reports as -5; remainder maps both sides into one turn
    // before comparing.
    EXPECT_NEAR(std::remainder(yawDegrees(), 360.0f), std::remainder(-365.0f, 360.0f), 1e-3);

    // The dialog's own value rules.
    const struct { const char* up; const char* down; float outUp, outDown; } rows[] = {
        {"30", "0", -30, 0}, {"400", "0", -365, 0}, {"0", "-400", 0, -365}};
    for (const auto& r : rows) {
        CModelVRotateSetDlg dialog;
        dialog.edit(0)->setText(r.up);
        dialog.edit(1)->setText(r.down);
        dialog.OnOK();
        EXPECT_FLOAT_EQ(dialog.up(), r.outUp);
        EXPECT_FLOAT_EQ(dialog.down(), r.outDown);
    }
    // The horizontal dialog negates and caps at 365: 30 to -30, 400 to -365, -400 to 365.
    for (const auto& [in, out] : std::vector<std::pair<const char*, float>>{{"30", -30}, {"400", -365}, {"-400", 365}}) {
        CModelHRotateSetDlg dialog;
        dialog.edit(0)->setText(in);
        dialog.OnOK();
        EXPECT_FLOAT_EQ(dialog.angle(), out) << in;
    }

    // No dialog without a context model.
    scene().contextModel = -1;
    Answer none{{{1005, "10"}}};
    command(32881, none);
    command(32888, none);
    // With no context model neither command opened its dialog.
    EXPECT_EQ(none.runs, 0);
}

TEST_F(SceneCommands, HeightDialogInMetres)
{
    // A bottom height of 62.5 shows as 1 and entering 2 sets 125: 62.5 scene units per shown unit.
    scene().setModelBottomHeight(model, 62.5f);
    Answer answer{{{1005, "2"}}};
    QString shown;
    // The wrapper reads the edit before the answer overwrites it.
    setDialogRunner([&](QDialog& dialog) {
        shown = dialog.findChild<QLineEdit*>("1005")->text();
        return answer.runner()(dialog);
    });
    view.OnCommand(32907);
    EXPECT_EQ(shown.toFloat(), 1.0f);
    float height = 0;
    ASSERT_TRUE(scene().getModelBottomHeight(model, height));
    EXPECT_FLOAT_EQ(height, 125);
    // Deleting from the menu.
    view.OnCommand(32864);
    EXPECT_EQ(scene().getModelNode(model), nullptr);
}

TEST_F(SceneCommands, ToolBarMessagesSetDragModesAndRemoveFurniture)
{
    CMainFrame frame;
    SceneInteractionLink link(frame, scenes);
    bus.sendMessage(std::make_shared<MessageData>(MSG_TOOL_MOVE_FURNITURE, 0));
    EXPECT_TRUE(scene().moveMode);
    bus.sendMessage(std::make_shared<MessageData>(MSG_TOOL_ADJUST_HEIGHT, 0));
    EXPECT_TRUE(scene().heightMode);
    EXPECT_FALSE(scene().moveMode);
    // The rotate tool asks for the kind of turn; ticking the vertical box selects tilt mode.
    Answer vertical({}, {CRotateTypeChoose::IDC_VERTICAL});
    setDialogRunner(vertical.runner());
    bus.sendMessage(std::make_shared<MessageData>(MSG_TOOL_ROTATE_FURNITURE, 0));
    EXPECT_TRUE(scene().tiltMode);
    EXPECT_FALSE(scene().heightMode);
    Answer nothing;
    setDialogRunner(nothing.runner());
    bus.sendMessage(std::make_shared<MessageData>(MSG_TOOL_ROTATE_FURNITURE, 0));
    // With no box ticked the choice is empty and the previous mode stays.
    EXPECT_TRUE(scene().tiltMode); // no choice: no change

    // Removing furniture first asks kRemoveAllQuestion; No keeps the model and Yes removes it.
    boxAnswer = win::IDNO;
    bus.sendMessage(std::make_shared<MessageData>(MSG_TOOL_DELETE_FURNITURE, 0));
    EXPECT_EQ(boxes, std::vector<std::string>{SceneInteractionLink::kRemoveAllQuestion});
    EXPECT_NE(scene().getModelNode(model), nullptr);
    boxAnswer = win::IDYES;
    bus.sendMessage(std::make_shared<MessageData>(MSG_TOOL_DELETE_FURNITURE, 0));
    EXPECT_EQ(scene().getModelNode(model), nullptr);

    // The frame's view-mode hook reaches the scene's view modes.
    scene().createModelFromResource("box.mesh");
    ASSERT_TRUE(frame.hooks().setViewMode);
    // Hook values 1, 2 and 0 select the top, roam and free views.
    frame.hooks().setViewMode(1);
    EXPECT_EQ(scene().viewMode, I3DScene::VIEW_TOP);
    frame.hooks().setViewMode(2);
    EXPECT_EQ(scene().viewMode, I3DScene::VIEW_ROAM);
    frame.hooks().setViewMode(0);
    EXPECT_EQ(scene().viewMode, I3DScene::VIEW_FREE);
}

TEST_F(SceneCommands, LightsDialogSetsAmbientAndTheCameraLight)
{
    CMainFrame frame;
    SceneInteractionLink link(frame, scenes);
    std::map<int, QString> texts;
    for (int i = 0; i < 9; ++i)
        texts[1005 + i] = QString::number(0.1 * (i + 1), 'f', 1);
    Answer answer(texts);
    setDialogRunner(answer.runner());
    link.setLights();
    EXPECT_EQ(world->ambient, yake::math::Color(0.1f, 0.2f, 0.3f, 1));
    // The cast holds because the scene runs on the recording graphics system.
    auto* light = static_cast<recording::RecordingLight*>(scene().getCameraLight());
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->specular, yake::math::Color(0.4f, 0.5f, 0.6f, 1));
    EXPECT_EQ(light->diffuse, yake::math::Color(0.7f, 0.8f, 0.9f, 1));
    // Cancelled: nothing changes.
    Answer cancel;
    cancel.ok = false;
    setDialogRunner(cancel.runner());
    // Ambient is reset to black first, so an unchanged black shows the cancelled dialog applied
    // nothing.
    world->ambient = yake::math::Color(0, 0, 0, 1);
    link.setLights();
    EXPECT_EQ(world->ambient, yake::math::Color(0, 0, 0, 1));
}
