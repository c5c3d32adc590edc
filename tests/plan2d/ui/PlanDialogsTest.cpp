// The plan view's dialogs, offscreen: the length, house property and layer
// dialogs with their clamps and refusals.
#include "plan2d/ui/C2DHousePropertySetDlg.h"
#include "plan2d/ui/CCADShowControlDlg.h"
#include "plan2d/ui/CLengthPropertyDlg.h"
#include "platform/win/MessageBox.h"
#include "platform/win_gui/DialogRunner.h"

#include <QColor>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Message boxes answered and recorded for one test.
struct Boxes
{
    // Routes every message box into this recorder for the object's lifetime. Each box's text is
    // appended to texts and answered with IDOK, so no real window blocks the offscreen test, and a
    // test can compare the exact boxes raised, in order.
    Boxes()
    {
        win::setMessageBoxFunction([this](const std::string& text, const std::string&, int) {
            texts.push_back(text);
            return win::IDOK;
        });
    }
    // Clears the message box function on destruction. A later box then cannot write into this
    // object's vector after it is gone; one Boxes per loop pass keeps each case's texts apart.
    ~Boxes() { win::setMessageBoxFunction(nullptr); }
    std::vector<std::string> texts;
};

// Each case gives an edit text, whether OnOK accepts it, the value afterwards and the boxes
// raised. A refused text leaves the value at the 0.9 every case starts from and raises one box.
// "-0.5" is still accepted, but only after one warning box. "160" is the largest accepted value:
// "160.01", the 1e30 cases, "1e400", nan and both infinities fall into the same refusal as "abc"
// and the empty text.
TEST(CLengthPropertyDlg, TakesANegativeValueAfterAWarningAndRefusesANonNumber)
{
    struct Case
    {
        QString text;
        bool accepted;
        float value;
        std::vector<std::string> boxes;
    } cases[] = {
        {"-0.5", true, -0.5f, {"输入值小于0"}},
        {"0", true, 0.f, {}},
        {"1.25", true, 1.25f, {}},
        {"abc", false, 0.9f, {"请输入一个数字。"}},
        {"", false, 0.9f, {"请输入一个数字。"}},
        // Beyond what a plan holds (160 m), or no finite number: refused alike.
        {"160", true, 160.f, {}},
        {"160.01", false, 0.9f, {"请输入一个数字。"}},
        {"1e30", false, 0.9f, {"请输入一个数字。"}},
        {"-1e30", false, 0.9f, {"请输入一个数字。"}},
        {"1e400", false, 0.9f, {"请输入一个数字。"}},
        {"nan", false, 0.9f, {"请输入一个数字。"}},
        {"inf", false, 0.9f, {"请输入一个数字。"}},
        {"-inf", false, 0.9f, {"请输入一个数字。"}},
    };
    for (const Case& c : cases) {
        Boxes boxes;
        CLengthPropertyDlg dialog;
        dialog.setValue(0.9f);
        // setValue writes into the edit, and 0.9f shows as "0.9", not as the float's longer exact
        // decimal expansion.
        EXPECT_EQ(dialog.edit()->text(), "0.9");
        dialog.edit()->setText(c.text);
        // OnOK is called directly rather than through a button, so result() shows only what OnOK
        // decided for this text.
        dialog.OnOK();
        EXPECT_EQ(dialog.result() == QDialog::Accepted, c.accepted) << c.text.toStdString();
        EXPECT_FLOAT_EQ(dialog.value(), c.value) << c.text.toStdString();
        EXPECT_EQ(boxes.texts, c.boxes) << c.text.toStdString();
    }
}

TEST(C2DHousePropertySetDlg, ClampsColoursAndPutsTheDefaultForAThicknessOutOfRange)
{
    struct Case
    {
        QString thickness, red;
        float wantThickness;
        int wantRed;
    } cases[] = {
        {"10.01", "256", 0.23f, 255}, {"-0.01", "-3", 0.23f, 0},
        {"10", "255", 10.f, 255},     {"0", "0", 0.f, 0},
        {"0.4", "17", 0.4f, 17},
    };
    for (const Case& c : cases) {
        C2DHousePropertySetDlg dialog;
        dialog.edit(C2DHousePropertySetDlg::IDC_THICKNESS)->setText(c.thickness);
        dialog.edit(C2DHousePropertySetDlg::IDC_WALL_R)->setText(c.red);
        dialog.OnOK();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_FLOAT_EQ(dialog.thickness, c.wantThickness) << c.thickness.toStdString();
        // colours[0] holds what the red wall edit (IDC_WALL_R) gave.
        EXPECT_EQ(dialog.colours[0], c.wantRed) << c.red.toStdString();
    }

    // A text that is no number, or no finite one, keeps the dialog open.
    for (auto [id, text] : {std::pair<int, QString>{C2DHousePropertySetDlg::IDC_OPENING_B, "blue"},
                            {C2DHousePropertySetDlg::IDC_THICKNESS, "nan"},
                            {C2DHousePropertySetDlg::IDC_THICKNESS, "-inf"},
                            {C2DHousePropertySetDlg::IDC_THICKNESS, "1e999"}}) {
        Boxes boxes;
        C2DHousePropertySetDlg refused;
        // Sets a known thickness and pushes every member into the edits. The field changed next is
        // then the only bad one, and the thickness can be checked as unchanged after the refusal.
        refused.thickness = 0.3f;
        refused.updateEdits();
        refused.edit(id)->setText(text);
        refused.OnOK();
        EXPECT_NE(refused.result(), QDialog::Accepted) << text.toStdString();
        // A refusal raises exactly one box, whichever field was bad: a word in a colour edit, or
        // nan, -inf or an overflowing 1e999 in the thickness edit.
        EXPECT_EQ(boxes.texts.size(), 1u) << text.toStdString();
        EXPECT_FLOAT_EQ(refused.thickness, 0.3f) << text.toStdString();
    }
}

TEST(C2DHousePropertySetDlg, AChosenColourFillsItsRowAndShowsTheOtherMembersAgain)
{
    // The chooser is replaced by one that always returns (10, 20, 30) and reports success. It is
    // reset to null at the end so other tests don't inherit it.
    C2DHousePropertySetDlg::setColourChooser([](QColor& colour) {
        colour = QColor(10, 20, 30);
        return true;
    });
    C2DHousePropertySetDlg dialog;
    dialog.thickness = 0.32f;
    // Six colour components. The wall's red and blue edits are refilled from the chosen colour,
    // while the opening's blue edit keeps showing 255 from the last entry.
    dialog.colours = {255, 255, 255, 0, 0, 255};
    dialog.updateEdits();
    // The thickness is typed but not confirmed. Picking a colour refreshes every edit from the
    // stored members, so the edit goes back to 0.32 and the typed "0.5" is lost.
    dialog.edit(C2DHousePropertySetDlg::IDC_THICKNESS)->setText("0.5");
    dialog.OnWallColour();
    EXPECT_EQ(dialog.edit(C2DHousePropertySetDlg::IDC_WALL_R)->text(), "10");
    EXPECT_EQ(dialog.edit(C2DHousePropertySetDlg::IDC_WALL_B)->text(), "30");
    EXPECT_EQ(dialog.edit(C2DHousePropertySetDlg::IDC_OPENING_B)->text(), "255");
    EXPECT_EQ(dialog.edit(C2DHousePropertySetDlg::IDC_THICKNESS)->text(), "0.32");
    C2DHousePropertySetDlg::setColourChooser(nullptr);
}

// Collects the layer index stored under Qt::UserRole for each row, top to bottom. Order and
// membership can then be compared without depending on the shown names.
std::vector<int> indexesOf(QListWidget* list)
{
    std::vector<int> out;
    for (int row = 0; row < list->count(); ++row)
        out.push_back(list->item(row)->data(Qt::UserRole).toInt());
    return out;
}

TEST(CCADShowControlDlg, ListsLayersByNameAndMovesASelectedOneAtOnce)
{
    CCADShowControlDlg dialog;
    // The layer data is set directly, with fillPending marking the lists as not yet filled.
    // Showing the dialog and processing events fills them and clears the flag.
    dialog.fillPending = true;
    dialog.layerCount = 5;
    dialog.names = {"walls", "doors", "text", "", "doors"};
    dialog.shown = {2};
    dialog.show();
    QApplication::processEvents();
    EXPECT_FALSE(dialog.fillPending);
    // Sorted by name; two layers of one name stay two items; an empty name stays empty.
    std::vector<int> hidden = indexesOf(dialog.hiddenList());
    ASSERT_EQ(hidden.size(), 4u);
    // Layers 1 and 4 are both named "doors" and may come in either order, so only that slice is
    // sorted. The empty name (layer 3) sorts first and "walls" (layer 0) last.
    std::sort(hidden.begin() + 1, hidden.begin() + 3); // the two "doors" in either order
    EXPECT_EQ(hidden, (std::vector<int>{3, 1, 4, 0}));
    EXPECT_EQ(indexesOf(dialog.shownList()), (std::vector<int>{2}));

    // Selecting a row moves it to the shown list as soon as events are processed, with no button.
    // The moved layer is appended after layer 2, and the hidden list closes up.
    dialog.hiddenList()->item(3)->setSelected(true); // "walls"
    QApplication::processEvents();
    hidden = indexesOf(dialog.hiddenList());
    // After the move the hidden list is 3 followed by the two "doors" layers, so everything after
    // the first row is sorted.
    std::sort(hidden.begin() + 1, hidden.end());
    EXPECT_EQ(hidden, (std::vector<int>{3, 1, 4}));
    EXPECT_EQ(indexesOf(dialog.shownList()), (std::vector<int>{2, 0}));

    // OnOK copies the shown list's layer indexes, in list order, into shownResult.
    dialog.OnOK();
    EXPECT_EQ(dialog.shownResult, (std::vector<int>{2, 0}));

    // This dialog is never shown, so its lists are never filled and fillPending stays true. No
    // shown layers are set, so OnOK must give an empty result.
    CCADShowControlDlg none;
    none.fillPending = true;
    none.layerCount = 2;
    none.names = {"a", "b"};
    none.OnOK(); // before any paint: nothing shown stays nothing shown
    EXPECT_TRUE(none.shownResult.empty());
}

} // namespace
