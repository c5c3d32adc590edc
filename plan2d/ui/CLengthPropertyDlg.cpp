/*
 * Shows and reads one length in metres in a single edit, keeping value_ in step. setValue writes
 * the value into the edit, and OnOK writes it back only when the text is a number within the
 * plan's length limit.
 */
#include "plan2d/ui/CLengthPropertyDlg.h"

#include "platform/win_gui/DialogButtons.h"
#include "plan2d/PlanLimits.h"
#include "plan2d/PlanModel.h"
#include "plan2d/ui/PlanDialogNumbers.h"
#include "platform/win/MessageBox.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

CLengthPropertyDlg::CLengthPropertyDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("CLengthPropertyDlg");
    setWindowTitle("参数设置");
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QString::number(IDC_VALUE));
    auto* row = new QHBoxLayout;
    row->addWidget(edit_);
    row->addWidget(new QLabel("米(单位)", this));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(makeOkCancel(*this, [this] { OnOK(); }));
    // Shows the default 0 until setValue is called.
    PlanDialogNumbers::showFloat(*edit_, value_);
}

void CLengthPropertyDlg::setValue(float metres)
{
    value_ = metres;
    PlanDialogNumbers::showFloat(*edit_, value_);
}

void CLengthPropertyDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    edit_->setFocus();
    // Selecting the whole text lets typing replace the start value at once.
    edit_->selectAll();
}

void CLengthPropertyDlg::OnOK()
{
    // Lengths beyond what a plan holds are refused like a text that is no
    // number; a negative one within them still comes back after the warning.
    constexpr double most = PlanLimits::kMaxLength / PlanModel::kUnitsPerMetre;
    float v = 0.f;
    if (!PlanDialogNumbers::readFloat(*edit_, v, -most, most))
        return;
    value_ = v;
    if (value_ < 0.f)
        win::messageBox(kNegativeText);
    accept();
}
