/*
 * Builds the house property dialog from seven edits and two colour buttons, and moves values
 * between the edits and the public colours and thickness members. updateEdits writes the members
 * into the edits at construction, on each show and after each colour choice. OnOK reads the edits
 * back and only then changes the members. A colour choice goes through a replaceable chooser,
 * falling back to the platform colour dialog when none is set.
 */
#include "plan2d/ui/C2DHousePropertySetDlg.h"

#include "platform/win_gui/DialogButtons.h"
#include "plan2d/ui/PlanDialogNumbers.h"

#include <QColor>
#include <QColorDialog>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

C2DHousePropertySetDlg::ColourChooser& chooserFunction()
{
    // Shared by every instance of the dialog, and empty until setColourChooser stores a chooser.
    static C2DHousePropertySetDlg::ColourChooser f;
    return f;
}

bool chooseWithPlatform(QColor& colour)
{
    // Starts at black; an invalid colour means the dialog was cancelled, and the members stay as
    // they were.
    const QColor chosen = QColorDialog::getColor(Qt::black);
    if (!chosen.isValid())
        return false;
    colour = chosen;
    return true;
}

} // namespace

void C2DHousePropertySetDlg::setColourChooser(ColourChooser chooser)
{
    chooserFunction() = std::move(chooser);
}

C2DHousePropertySetDlg::C2DHousePropertySetDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("C2DHousePropertySetDlg");
    setWindowTitle("2D房型绘制属性设置");
    const int ids[7] = {IDC_WALL_R, IDC_WALL_G, IDC_WALL_B, IDC_OPENING_R, IDC_OPENING_G, IDC_OPENING_B,
                        IDC_THICKNESS};
    for (int i = 0; i < 7; ++i) {
        edits_[i] = new QLineEdit(this);
        // Using the control id as the object name lets edit(id) find the edit; the buttons are not
        // among edits_, so edit() never returns them.
        edits_[i]->setObjectName(QString::number(ids[i]));
    }
    auto* wallButton = new QPushButton("...", this);
    wallButton->setObjectName(QString::number(IDC_WALL_COLOUR));
    auto* openingButton = new QPushButton("...", this);
    openingButton->setObjectName(QString::number(IDC_OPENING_COLOUR));
    connect(wallButton, &QPushButton::clicked, this, [this] { OnWallColour(); });
    connect(openingButton, &QPushButton::clicked, this, [this] { OnOpeningColour(); });

    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel("墙壁颜色设置：", this), 0, 0);
    grid->addWidget(new QLabel("门窗颜色设置：", this), 1, 0);
    for (int i = 0; i < 3; ++i) {
        grid->addWidget(edits_[i], 0, 1 + i);
        grid->addWidget(edits_[3 + i], 1, 1 + i);
    }
    grid->addWidget(wallButton, 0, 4);
    grid->addWidget(openingButton, 1, 4);
    grid->addWidget(new QLabel("墙壁厚度设置：", this), 2, 0);
    grid->addWidget(edits_[6], 2, 1, 1, 2);
    grid->addWidget(new QLabel("单位(米)", this), 2, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(makeOkCancel(*this, [this] { OnOK(); }));
    updateEdits();
}

QLineEdit* C2DHousePropertySetDlg::edit(int id) const
{
    for (QLineEdit* e : edits_)
        if (e->objectName() == QString::number(id))
            return e;
    return nullptr;
}

void C2DHousePropertySetDlg::updateEdits()
{
    // Colours show as plain integers, and the thickness through showFloat with six significant
    // digits.
    for (int i = 0; i < 6; ++i)
        edits_[i]->setText(QString::number(colours[i]));
    PlanDialogNumbers::showFloat(*edits_[6], thickness);
}

void C2DHousePropertySetDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Refreshed on every show, so members set after construction appear in the edits.
    updateEdits();
}

void C2DHousePropertySetDlg::OnWallColour()
{
    chooseColour(0);
}

void C2DHousePropertySetDlg::OnOpeningColour()
{
    chooseColour(3);
}

void C2DHousePropertySetDlg::chooseColour(int first)
{
    QColor colour;
    const bool chosen = chooserFunction() ? chooserFunction()(colour) : chooseWithPlatform(colour);
    if (chosen) {
        // first is 0 for the wall pen and 3 for the opening pen, so the three components land in
        // colours[first] to colours[first + 2].
        colours[first] = colour.red();
        colours[first + 1] = colour.green();
        colours[first + 2] = colour.blue();
    }
    updateEdits(); // whatever was typed since the dialog opened goes
}

void C2DHousePropertySetDlg::OnOK()
{
    // Every edit is read into locals first, so a refusal anywhere leaves the members untouched and
    // the dialog open.
    std::array<int, 6> read{};
    for (int i = 0; i < 6; ++i)
        if (!PlanDialogNumbers::readInt(*edits_[i], read[i]))
            return;
    float t = 0.f;
    if (!PlanDialogNumbers::readFloat(*edits_[6], t))
        return;
    // Example: a thickness of 12 becomes 0.23, while exactly 0 and exactly 10 are kept.
    if (t < 0.f || t > 10.f)
        t = 0.23f;
    for (int i = 0; i < 6; ++i)
        colours[i] = std::clamp(read[i], 0, 255);
    thickness = t;
    accept();
}
