/*
 * A modal password prompt whose OnOK, given to makeOkCancel, copies the line edit's text and
 * accepts only when it is non-empty, keeping both a QString and a UTF-8 copy for callers.
 */
#include "collab/ui/CInputTempUserName.h"

#include "platform/win_gui/DialogButtons.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

CInputTempUserName::CInputTempUserName(QWidget* parent) : QDialog(parent)
{
    setObjectName("CInputTempUserName");
    setWindowTitle("协同编辑密码输入对话框");
    edit_ = new QLineEdit(this);
    edit_->setObjectName("1005");
    QDialogButtonBox* buttons = makeOkCancel(*this, [this] { OnOK(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("请协同编辑密码：", this));
    layout->addWidget(edit_);
    layout->addWidget(buttons);
}

void CInputTempUserName::OnOK()
{
    text_ = edit_->text();
    // An empty entry leaves the dialog open; narrow_ keeps its earlier value.
    if (text_.isEmpty())
        return;
    narrow_ = text_.toStdString();
    accept();
}
