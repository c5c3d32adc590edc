/*
 * Shows the two text lines held by ProgressShowModel: each change of the model copies both lines
 * into the labels, and takes the window off the screen when the model says it is hidden.
 */
#include "resource_library/ui/CProgressShowDlg.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CProgressShowDlg::CProgressShowDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("资源处理进度显示"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("资源处理处理......"), this));
    firstLine_ = new QLabel(this);
    firstLine_->setObjectName(QString::number(IDC_FIRST_LINE));
    secondLine_ = new QLabel(this);
    secondLine_->setObjectName(QString::number(IDC_SECOND_LINE));
    layout->addWidget(firstLine_);
    layout->addWidget(secondLine_);
    auto* close = new QPushButton(QStringLiteral("关闭进度显示"), this);
    close->setObjectName("IDOK");
    layout->addWidget(close);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}

void CProgressShowDlg::changed()
{
    firstLine_->setText(QString::fromStdString(firstLine()));
    secondLine_->setText(QString::fromStdString(secondLine()));
    // QDialog::hide is called directly, because this class's own hide goes to the model.
    if (hidden())
        QDialog::hide();
}

CProgressShowDlg* getProgressShowDlg()
{
    // Made on the first call only, with no parent, and never deleted.
    static CProgressShowDlg* dlg = new CProgressShowDlg;
    return dlg;
}
