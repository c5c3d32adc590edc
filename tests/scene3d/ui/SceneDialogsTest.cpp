// The scene's and the house's dialogs offscreen, and the library thumbnail.
#include "house3d/ui/CModifyTextureDlg.h"
#include "platform/win/MessageBox.h"
#include "resource_library/thumbnail/Thumbnail.h"
#include "scene3d/ui/CSetMDlg.h"
#include "scene3d/ui/SaveSceneFileDlg.h"
#include "tests/support/TempFolder.h"

#include <QCheckBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Replaces the message box with one that records each text and answers OK. A refused OnOK then
// neither blocks nor goes unseen. The destructor passes null to clear it again.
struct Boxes
{
    Boxes()
    {
        win::setMessageBoxFunction([this](const std::string& text, const std::string&, int) {
            texts.push_back(text);
            return win::IDOK;
        });
    }
    ~Boxes() { win::setMessageBoxFunction(nullptr); }
    std::vector<std::string> texts;
};

} // namespace

TEST(CModifyTextureDlg, CouplingWithoutFeedbackAndLimits)
{
    Boxes boxes;
    CModifyTextureDlg dialog;
    // Values given at 62.5 times the metre figures show in the edits as 1.2 and 0.6.
    dialog.values.presetFromPart(1.2f * 62.5f, 0.6f * 62.5f, 0);
    dialog.updateEdits();
    EXPECT_EQ(dialog.edit(1005)->text(), "1.200000");
    EXPECT_EQ(dialog.edit(1006)->text(), "0.600000");
    // After a preset the proportion is kept.
    EXPECT_TRUE(dialog.keepProportionBox()->isChecked());

    dialog.values.active = HOUSE3D::TextureAdjustValues::Horizontal;
    dialog.edit(1005)->setText("3");
    // Typing in the width edit sets the height edit: 0.6 × 3 / 1.2 = 1.5.
    EXPECT_EQ(dialog.edit(1006)->text(), "1.500000");
    EXPECT_EQ(dialog.edit(1005)->text(), "3") << "no feedback into the typed box";

    // Clicking unchecks the proportion, so the next width leaves the height at 1.5.
    dialog.keepProportionBox()->click();
    dialog.edit(1005)->setText("2");
    EXPECT_EQ(dialog.edit(1006)->text(), "1.500000") << "without the proportion both are free";

    dialog.edit(1006)->setText("0");
    // A zero height and a non-number are both refused, each with one message box, which makes two
    // texts.
    EXPECT_FALSE(dialog.OnOK());
    dialog.edit(1006)->setText("x");
    EXPECT_FALSE(dialog.OnOK());
    EXPECT_EQ(boxes.texts.size(), 2u);
    dialog.edit(1006)->setText("1");
    dialog.edit(1007)->setText("400");
    EXPECT_TRUE(dialog.OnOK());
    // 400 typed into edit 1007 is stored as rotation 365.
    EXPECT_FLOAT_EQ(dialog.values.rotation, 365.0f);
}

TEST(CSetMDlg, ClampsTheReflectivity)
{
    const struct {
        const char* text;
        bool accepted;
        float value;
    } cases[] = {{"1.5", true, 1.0f}, {"-0.2", true, 0.0f}, {"0.3", true, 0.3f}, {"abc", false, 0.5f}};
    for (const auto& c : cases) {
        // A fresh Boxes and a fresh dialog for each case, so nothing carries over between cases.
        Boxes boxes;
        CSetMDlg dialog;
        dialog.findChild<QLineEdit*>("1005")->setText(c.text);
        EXPECT_EQ(dialog.OnOK(), c.accepted) << c.text;
        EXPECT_FLOAT_EQ(dialog.value, c.value) << c.text;
    }
}

TEST(SaveSceneFileDlg, DefaultsAndACancelledPictureChoice)
{
    // An injected chooser takes the place of the file dialog; this one cancels.
    SaveSceneFileDlg::setPictureChooser([](std::string&) { return false; });
    SaveSceneFileDlg dialog;
    EXPECT_EQ(dialog.houseName, "我的房型");
    EXPECT_EQ(dialog.sceneName, "我的场景");
    dialog.picturePath = "old.png";
    dialog.OnBrowse();
    // Cancelling clears the earlier path instead of keeping it.
    EXPECT_TRUE(dialog.picturePath.empty());
    SaveSceneFileDlg::setPictureChooser([](std::string& path) {
        path = "/tmp/p.png";
        return true;
    });
    dialog.OnBrowse();
    EXPECT_EQ(dialog.picturePath, "/tmp/p.png");
    // An accepted choice is stored and also shown in edit "1007".
    EXPECT_EQ(dialog.findChild<QLineEdit*>("1007")->text(), "/tmp/p.png");
    // Null is set again so that later tests do not use this chooser.
    SaveSceneFileDlg::setPictureChooser(nullptr);
}

TEST(LibraryThumbnail, TwoHundredSquareJpegOrNothing)
{
    TempFolder folder;
    // A wide 640 × 120 picture still comes back as 200 × 200.
    QImage wide(640, 120, QImage::Format_RGB32);
    wide.fill(Qt::red);
    ASSERT_TRUE(wide.save(QString::fromStdString(folder.file("wide.png"))));
    const std::vector<char> jpeg = LibraryThumbnail::makeJpeg(folder.file("wide.png"));
    ASSERT_FALSE(jpeg.empty());
    QImage back;
    ASSERT_TRUE(back.loadFromData(reinterpret_cast<const uchar*>(jpeg.data()), int(jpeg.size()), "JPEG"));
    EXPECT_EQ(back.size(), QSize(200, 200));

    std::ofstream(folder.file("empty.png")).flush();
    // Holds only a few bytes, too few to be a picture.
    std::ofstream(folder.file("cut.png")) << "\x89PNG\r\n";
    // An empty file, a cut file, a missing file and an empty name each give an empty result.
    for (const char* bad : {"empty.png", "cut.png", "missing.png", ""})
        EXPECT_TRUE(LibraryThumbnail::makeJpeg(folder.file(bad)).empty()) << bad;
    EXPECT_TRUE(LibraryThumbnail::makeJpeg(folder.path()).empty()) << "a folder";
}
