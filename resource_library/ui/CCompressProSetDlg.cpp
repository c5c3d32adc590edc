/*
 * Asks for the file name of an export package: the browse button runs the replaceable chooser and
 * shows its answer after packageFileName has shaped it, and OK closes the dialog only when the
 * edit holds some text.
 */
#include "resource_library/ui/CCompressProSetDlg.h"

#include "resource_library/LibraryMessage.h"
#include "resource_library/PackageFileName.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString chooseWithDialog(QWidget* parent)
{
    // Filtered on .nvsx files; QFileDialog returns an empty string when the user cancels.
    return QFileDialog::getSaveFileName(parent, QString(), QString(), QStringLiteral("Nestiva文件 (*.nvsx)"));
}

}  // namespace

// The file dialog is the default chooser; setPathChooser replaces it.
CCompressProSetDlg::CCompressProSetDlg(QWidget* parent) : QDialog(parent), chooser_(chooseWithDialog)
{
    setObjectName(QString::number(IDD));
    setWindowTitle(QStringLiteral("导出资源设置对话框"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("导出资源文件名:"), this));
    edit_ = new QLineEdit(this);
    edit_->setObjectName(QString::number(IDC_PATH));
    row->addWidget(edit_);
    auto* browse = new QPushButton(QStringLiteral("..."), this);
    browse->setObjectName(QString::number(IDC_BROWSE));
    row->addWidget(browse);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox(this);
    auto* ok = buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    ok->setObjectName("IDOK");
    auto* cancel = buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    cancel->setObjectName("IDCANCEL");
    layout->addWidget(buttons);
    connect(browse, &QPushButton::clicked, this, &CCompressProSetDlg::OnBnClickedBrowse);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCompressProSetDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CCompressProSetDlg::reject);
}

QString CCompressProSetDlg::path() const
{
    return edit_->text();
}

void CCompressProSetDlg::setPath(const QString& path)
{
    edit_->setText(path);
}

// The file dialog may change the current folder; every relative library path
// depends on it, so it is restored whatever the user chose.
void CCompressProSetDlg::OnBnClickedBrowse()
{
    const QString current = QDir::currentPath();
    // Without a chooser this acts as a cancel; an empty answer leaves the edit as it was.
    const QString chosen = chooser_ ? chooser_(this) : QString();
    if (!chosen.isEmpty())
        edit_->setText(QString::fromStdString(packageFileName(chosen.toStdString())));
    QDir::setCurrent(current);
}

void CCompressProSetDlg::accept()
{
    // Only emptiness is checked, so a name made of spaces passes; on an empty name the message
    // shows and the dialog stays open.
    if (edit_->text().isEmpty()) {
        showLibraryMessage("必须填写文件名！", "提醒");
        return;
    }
    QDialog::accept();
}
