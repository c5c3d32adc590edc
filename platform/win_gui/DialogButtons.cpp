#include "platform/win_gui/DialogButtons.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

// Builds the OK and Cancel box as a child of the dialog. OK does not close the dialog by itself:
// it only runs onOk, which must accept the dialog if it should close.
QDialogButtonBox* makeOkCancel(QDialog& dialog, std::function<void()> onOk)
{
    auto* buttons = new QDialogButtonBox(&dialog);
    QPushButton* ok = buttons->addButton("确定", QDialogButtonBox::AcceptRole);
    ok->setObjectName("IDOK");
    QPushButton* cancel = buttons->addButton("取消", QDialogButtonBox::RejectRole);
    cancel->setObjectName("IDCANCEL");
    // The dialog is the connection's context, so onOk is not called after the dialog is gone.
    QObject::connect(ok, &QPushButton::clicked, &dialog, std::move(onOk));
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return buttons;
}
