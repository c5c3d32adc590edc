/*
 * Builds dialogs of float edits on a grid: a subclass calls addField for each value and then
 * finish. On OK every edit is read, acceptValues may adjust the numbers, and they are stored
 * before the dialog closes. A field's index is the same in edits_ and values_.
 */
#include "scene3d/ui/NumberFieldsDlg.h"

#include "plan2d/ui/PlanDialogNumbers.h"
#include "platform/win_gui/DialogButtons.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

NumberFieldsDlg::NumberFieldsDlg(QWidget* parent, const char* objectName, const char* title) : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(QString::fromUtf8(title));
    auto* layout = new QVBoxLayout(this);
    grid_ = new QGridLayout;
    layout->addLayout(grid_);
}

int NumberFieldsDlg::addField(int controlId, const char* label, float initial)
{
    const int row = grid_->rowCount();
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(controlId));
    // A null or empty label leaves column 0 of that row empty.
    if (label && *label)
        grid_->addWidget(new QLabel(QString::fromUtf8(label), this), row, 0);
    grid_->addWidget(edit, row, 1);
    edits_.push_back(edit);
    values_.push_back(initial);
    PlanDialogNumbers::showFloat(*edit, initial);
    // The index counts fields in the order added: 0 for the first, 1 for the second.
    return static_cast<int>(edits_.size()) - 1;
}

void NumberFieldsDlg::addNote(const char* text)
{
    grid_->addWidget(new QLabel(QString::fromUtf8(text), this), grid_->rowCount(), 0, 1, 2);
}

void NumberFieldsDlg::finish()
{
    // The buttons go into the outer vertical layout after the grid, so fields added later would
    // still appear above them.
    static_cast<QVBoxLayout*>(layout())->addWidget(makeOkCancel(*this, [this] { OnOK(); }));
}

void NumberFieldsDlg::setValue(int i, float v)
{
    // at() throws std::out_of_range for an index past the last field.
    values_.at(static_cast<std::size_t>(i)) = v;
    PlanDialogNumbers::showFloat(*edits_.at(static_cast<std::size_t>(i)), v);
}

void NumberFieldsDlg::OnOK()
{
    std::vector<float> read(edits_.size());
    for (std::size_t i = 0; i < edits_.size(); ++i)
        if (!PlanDialogNumbers::readFloat(*edits_[i], read[i]))
            return;
    // acceptValues runs before storing, so value() after OK returns the adjusted numbers.
    acceptValues(read);
    values_ = read;
    accept();
}
