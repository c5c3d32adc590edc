/*
 * Builds the rotate mode dialog. A click on either box sets its mode flag, clears the other flag,
 * and copies both flags back to the boxes; OK then simply accepts.
 */
#include "scene3d/ui/CRotateTypeChoose.h"

#include "platform/win_gui/DialogButtons.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QVBoxLayout>

CRotateTypeChoose::CRotateTypeChoose(QWidget* parent) : QDialog(parent)
{
    setObjectName("CRotateTypeChoose");
    setWindowTitle(QString::fromUtf8("旋转操作选择"));
    horizontalBox_ = new QCheckBox(QString::fromUtf8("水平鼠标控制旋转"), this);
    horizontalBox_->setObjectName(QString::number(IDC_HORIZONTAL));
    verticalBox_ = new QCheckBox(QString::fromUtf8("垂直鼠标控制旋转"), this);
    verticalBox_->setObjectName(QString::number(IDC_VERTICAL));
    // A click on an already checked box unchecks it, but refresh checks it again, so each click
    // selects that mode.
    connect(horizontalBox_, &QCheckBox::clicked, this, [this] {
        horizontal_ = true;
        vertical_ = false;
        refresh();
    });
    connect(verticalBox_, &QCheckBox::clicked, this, [this] {
        vertical_ = true;
        horizontal_ = false;
        refresh();
    });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(horizontalBox_);
    layout->addWidget(verticalBox_);
    // OK reads nothing: the flags already hold the choice, and both stay false if no box was
    // clicked.
    layout->addWidget(makeOkCancel(*this, [this] { accept(); }));
}

void CRotateTypeChoose::refresh()
{
    horizontalBox_->setChecked(horizontal_);
    verticalBox_->setChecked(vertical_);
}

QCheckBox* CRotateTypeChoose::check(int id) const
{
    // Any other id gives null.
    return id == IDC_HORIZONTAL ? horizontalBox_ : id == IDC_VERTICAL ? verticalBox_ : nullptr;
}
