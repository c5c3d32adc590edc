// The bake dialog and the light dialog, offscreen: controls and texts,
// defaults, the progress display, refused fields and the light settings.
#include "app/ui/BakeSetting.h"
#include "app/ui/LightParamWindow.h"
#include "bus/MessageIds.h"
#include "bus/MessageService.h"
#include "platform/win/MessageBox.h"
#include "scene3d/BakeLightListenerMessage.h"
#include "scene3d/BakeManager.h"
#include "scene3d/CollectionPara.h"
#include "tests/support/RecordingWorld.h"
#include "tests/support/TempFolder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Every test gets recorded message boxes (each answered with 1), two temporary folders for meshes
// and maps, a BakeManager made with a null world, and a recording world for collection messages.
struct BakeDialogs : ::testing::Test {
    std::vector<std::string> boxes;
    // Installed as a member initialiser so boxes are captured from construction on; the destructor
    // restores the previous function.
    win::MessageBoxFunction before = win::setMessageBoxFunction([this](const std::string& text, const std::string&, int) {
        boxes.push_back(text);
        return 1;
    });
    TempFolder meshes, maps;
    std::unique_ptr<BakeManager> frontEnd = std::make_unique<BakeManager>(
        nullptr, Ogre::ColourValue(0.5f, 0.5f, 0.5f, 1), 15.0f, meshes.path(), maps.path());

    std::shared_ptr<recording::RecordingWorld> world = std::make_shared<recording::RecordingWorld>();

    ~BakeDialogs() override { win::setMessageBoxFunction(before); }

    // Finds a line edit whose object name is the control id in decimal, and reports the id if it
    // is absent.
    template <typename W>
    static QLineEdit& edit(W& w, int id)
    {
        auto* e = w.template findChild<QLineEdit*>(QString::number(id));
        EXPECT_NE(e, nullptr) << id;
        return *e;
    }
};

TEST_F(BakeDialogs, BakeSettingControlsAndDefaults)
{
    frontEnd.reset(); // the dialog makes its own once the world is there
    BakeSetting dialog(nullptr);
    // Dialogs carry their resource id as object name; the bake screens test finds this dialog by
    // "250".
    EXPECT_EQ(dialog.objectName(), "250");
    EXPECT_EQ(dialog.windowTitle(), "Bake Setting");
    struct Field {
        int id;
        const char* text;
    } fields[] = {{1044, "0.5"}, {1045, "0.5"}, {1046, "0.5"}, {1047, "4"}, {1023, "3"}, {1028, "15"},
                  {1024, "0.1"}, {1025, "20"},  {1026, "3"},   {1027, "3"}};
    for (const Field& f : fields)
        EXPECT_EQ(edit(dialog, f.id).text(), f.text) << f.id;
    auto* size = dialog.findChild<QComboBox*>("1022");
    ASSERT_NE(size, nullptr);
    ASSERT_EQ(size->count(), 7);
    EXPECT_EQ(size->itemText(0), "16");
    EXPECT_EQ(size->itemText(6), "1024");
    EXPECT_EQ(size->currentIndex(), 3);
    EXPECT_TRUE(dialog.findChild<QCheckBox*>("1048")->isChecked());
    EXPECT_EQ(dialog.findChild<QCheckBox*>("1048")->text(), "多线程");
    ASSERT_NE(dialog.findChild<QGroupBox*>(), nullptr);
    EXPECT_EQ(dialog.findChild<QGroupBox*>()->title(), "AO");
    for (auto [name, text] : {std::pair<const char*, const char*>{"IDOK", "开始"}, {"IDCANCEL", "退出"},
                              {"1053", "更新"}, {"1060", "保存"}})
        EXPECT_EQ(dialog.findChild<QPushButton*>(name)->text(), text);
    // The update and save buttons stay disabled until a bake has ended.
    EXPECT_FALSE(dialog.findChild<QPushButton*>("1053")->isEnabled());
    EXPECT_FALSE(dialog.findChild<QPushButton*>("1060")->isEnabled());
    // No front end yet: "开始" is off and does nothing.
    EXPECT_FALSE(dialog.findChild<QPushButton*>("IDOK")->isEnabled());
    // With no front end, start does nothing and no bake is marked as running.
    dialog.OnStart();
    EXPECT_FALSE(dialog.baking());
    EXPECT_NE(dialog.findChild<QProgressBar*>("1043"), nullptr);
    EXPECT_NE(dialog.findChild<QLabel*>("1049"), nullptr);
}

TEST_F(BakeDialogs, BakeOfAnEmptySceneShowsProgressAndItsEnd)
{
    frontEnd.reset();
    BakeSetting dialog(nullptr);
    // Builds a progress message: an added-texels message sets totalCount, any other sets
    // doneCount; serial tells one bake's counts from another's.
    auto send = [&](int id, int count, int serial) {
        auto m = std::make_shared<BakeLightListenerMessage>(id);
        (id == MSG_BAKE_TEXELS_ADDED ? m->totalCount : m->doneCount) = count;
        m->serial = serial;
        dialog.onProgress(m);
    };
    // No bake runs: counts show nothing.
    send(MSG_BAKE_TEXELS_ADDED, 400, 1);
    // Before any bake, counts change nothing and the status stays empty.
    send(MSG_BAKE_TEXELS_DONE, 170, 1);
    EXPECT_EQ(dialog.statusText(), "");

    // A collection-ready message that carries the world gives the dialog its own front end and
    // enables start.
    dialog.onCollection(std::make_shared<CollectionPara>(MSG_COLLECTION_READY, world));
    ASSERT_NE(dialog.frontEnd(), nullptr);
    EXPECT_TRUE(dialog.findChild<QPushButton*>("IDOK")->isEnabled());

    // A refused field: nothing starts.
    edit(dialog, 1026).setText("65");
    // A refused value in field 1026 shows one message box and starts no bake.
    dialog.OnStart();
    EXPECT_FALSE(dialog.baking());
    EXPECT_EQ(boxes.size(), 1u);
    edit(dialog, 1026).setText("3");

    dialog.findChild<QCheckBox*>("1048")->setChecked(false); // on this thread
    dialog.findChild<QComboBox*>("1022")->setCurrentIndex(0);
    // Size index 0 reaches the parameter map as Width "16".
    dialog.OnStart();
    ASSERT_TRUE(dialog.baking());
    ASSERT_NE(dialog.paramMap(), nullptr);
    EXPECT_EQ(dialog.paramMap()->at("Width"), "16");

    // Worked example: 170 done of 400 added is 42.5 %, shown as "进度:42.50%", while the bar takes
    // the whole part 42.
    send(MSG_BAKE_TEXELS_ADDED, 400, 1); // sets the base
    send(MSG_BAKE_TEXELS_DONE, 170, 1);
    EXPECT_EQ(dialog.statusText(), "进度:42.50%");
    EXPECT_EQ(dialog.findChild<QProgressBar*>("1043")->value(), 42);
    // Counts from serial 2 are ignored while bake 1 runs, so the status stays at 42.50 %.
    send(MSG_BAKE_TEXELS_DONE, 100, 2); // another bake's
    EXPECT_EQ(dialog.statusText(), "进度:42.50%");

    // The end message stops the bake, sets 100 %, and enables update and save; later counts from
    // the finished bake change nothing.
    dialog.onBakeEnd(std::make_shared<MessageData>(MSG_BAKE_OVER, 1));
    EXPECT_FALSE(dialog.baking());
    EXPECT_EQ(dialog.statusText(), "100%");
    EXPECT_EQ(dialog.findChild<QProgressBar*>("1043")->value(), 100);
    EXPECT_TRUE(dialog.findChild<QPushButton*>("1053")->isEnabled());
    EXPECT_TRUE(dialog.findChild<QPushButton*>("1060")->isEnabled());
    send(MSG_BAKE_TEXELS_DONE, 200, 1); // late counts after the end
    EXPECT_EQ(dialog.statusText(), "100%");

    // A second bake starts afresh and disables the buttons again.
    dialog.OnStart();
    // A new start disables the buttons again.
    EXPECT_FALSE(dialog.findChild<QPushButton*>("1053")->isEnabled());
    // Serial 2 is now the running bake: 100 of 1000 gives "进度:10.00%".
    send(MSG_BAKE_TEXELS_ADDED, 1000, 2);
    send(MSG_BAKE_TEXELS_DONE, 100, 2);
    EXPECT_EQ(dialog.statusText(), "进度:10.00%");
}

TEST_F(BakeDialogs, LightParamWindowDefaultsAndClearCheck)
{
    // A light dialog for node "lamp1" writes into the fixture's front end; its object name is its
    // resource id "302".
    LightParamWindow window(frontEnd.get(), "lamp1", nullptr);
    EXPECT_EQ(window.objectName(), "302");
    struct Field {
        int id;
        const char* text;
    } fields[] = {{1005, "1"}, {1006, "180"}, {1007, "10000"}, {1008, "10"}, {1009, "1.0 1.0 1.0 1.0"}, {1010, "10000"}};
    for (const Field& f : fields)
        EXPECT_EQ(edit(window, f.id).text(), f.text) << f.id;
    auto* check = window.findChild<QCheckBox*>("1011");
    ASSERT_NE(check, nullptr);
    EXPECT_EQ(check->text(), "设置为灯");
    EXPECT_FALSE(check->isChecked());
    // With the light box unchecked, OK still accepts but stores no light parameters.
    window.OnOK();
    EXPECT_EQ(window.result(), QDialog::Accepted);
    EXPECT_TRUE(frontEnd->lightParams().empty());
}

TEST_F(BakeDialogs, LightParamWindowKeepsAndShowsTheSettings)
{
    {
        LightParamWindow window(frontEnd.get(), "lamp1", nullptr);
        edit(window, 1005).setText("2.5");
        // Only three colour numbers are given; the stored alpha becomes 1.
        edit(window, 1009).setText("0.2 0.4 0.6"); // three numbers: alpha 1
        window.findChild<QCheckBox*>("1011")->setChecked(true);
        // The scope destroys the window before the check, showing the parameters outlive it in the
        // front end.
        window.OnOK();
    }
    LightParam* p = frontEnd->getLightParam("lamp1");
    ASSERT_NE(p, nullptr);
    EXPECT_FLOAT_EQ(p->energy, 2.5f);
    EXPECT_EQ(p->colour, Ogre::ColourValue(0.2f, 0.4f, 0.6f, 1.0f));
    EXPECT_EQ(p->particleCount, 10000u);
    EXPECT_EQ(p->name, "lamp1");

    // A fresh window reads back the stored light: the box checked, the energy text, and the colour
    // written with four numbers.
    LightParamWindow again(frontEnd.get(), "lamp1", nullptr);
    EXPECT_TRUE(again.findChild<QCheckBox*>("1011")->isChecked());
    EXPECT_EQ(edit(again, 1005).text(), "2.5");
    EXPECT_EQ(again.colour, "0.2 0.4 0.6 1");
    again.findChild<QCheckBox*>("1011")->setChecked(false);
    // Unchecking and pressing OK removes the light's parameters.
    again.OnOK();
    EXPECT_EQ(frontEnd->getLightParam("lamp1"), nullptr);
}

TEST_F(BakeDialogs, LightParamWindowRefusesFields)
{
    struct Case {
        int id;
        const char* text;
    } cases[] = {{1007, "-1"}, {1007, "10000001"}, {1007, "many"}, {1008, "1001"},
                 {1006, "181"}, {1010, "0"},       {1009, "red"}};
    // For each refused value the light box is checked so the fields are used; the window must show
    // one message, stay unaccepted and store nothing.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.text);
        // Cleared per case so the count belongs to that case alone.
        boxes.clear();
        LightParamWindow window(frontEnd.get(), "lamp1", nullptr);
        window.findChild<QCheckBox*>("1011")->setChecked(true);
        edit(window, c.id).setText(c.text);
        window.OnOK();
        EXPECT_EQ(boxes.size(), 1u);
        EXPECT_NE(window.result(), QDialog::Accepted);
        EXPECT_EQ(frontEnd->getLightParam("lamp1"), nullptr);
    }
}

} // namespace
