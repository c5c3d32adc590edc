/*
 * Edits the floor reflectivity in one line edit. setValue and exec write value into the box with
 * six decimals, and OK parses the box, clamps the number into [0, 1] and stores it in value.
 */
#include "scene3d/ui/CSetMDlg.h"

#include "platform/win/MessageBox.h"
#include "platform/win_gui/DialogButtons.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include <cmath>

CSetMDlg::CSetMDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName("CSetMDlg");
    setWindowTitle("地面反射度设置");
    edit_ = new QLineEdit(this);
    edit_->setObjectName("1005");
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("反射度:", this));
    row->addWidget(edit_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    // The dialog closes only when OnOK took the text.
    layout->addWidget(makeOkCancel(*this, [this] {
        if (OnOK())
            accept();
    }));
}

void CSetMDlg::setValue(float v)
{
    value = v;
    edit_->setText(QString::number(double(value), 'f', 6));
}

int CSetMDlg::exec()
{
    edit_->setText(QString::number(double(value), 'f', 6));
    return QDialog::exec();
}

float CSetMDlg::clampReflectivity(float v)
{
    // The negated test also sends NaN to 0. For example, -0.3 gives 0, 1.7 gives 1 and 0.4 stays
    // 0.4.
    if (!(v > 0.0f))
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

bool CSetMDlg::OnOK()
{
    bool ok = false;
    // The C locale reads a dot as the decimal point whatever the user's locale is, and surrounding
    // spaces are trimmed first.
    const double v = QLocale::c().toDouble(edit_->text().trimmed(), &ok);
    // On rejected text, value keeps its previous number.
    if (!ok || !std::isfinite(v)) {
        win::messageBox("请输入一个数字。", "", win::MB_OK);
        return false;
    }
    value = clampReflectivity(static_cast<float>(v));
    return true;
}
