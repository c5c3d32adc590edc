/*
 * Shows a saved picture in a preview and prints it as one page. Both the print and set-up buttons
 * go through one process-wide PrinterChooser, which defaults to Qt's own dialogs and can be
 * replaced. All of them work on the dialog's single high-resolution QPrinter, so choices made in
 * set-up carry over to the next print. OnPrint maps each result of printImageFile to a return
 * value and, for failures, a message box.
 */
#include "app/ui/DoPrintDlg.h"

#include "app/ui/PrintPreview.h"
#include "platform/win/MessageBox.h"
#include "platform/win_gui/PrintImage.h"

#include <QApplication>
#include <QDir>
#include <QPrinterInfo>
#include <QStandardPaths>

#include <cstdio>
#include <QHBoxLayout>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

bool qtChooser(QPrinter& printer, bool setupOnly, QWidget* parent)
{
    // Set-up shows only the page-setup dialog on the same printer object and prints nothing.
    if (setupOnly) {
        QPageSetupDialog dialog(&printer, parent);
        return dialog.exec() == QDialog::Accepted;
    }
    // Without any printer the print goes to a PDF file (Qt's own print to
    // file), proposed in the user's documents folder.
    if (QPrinterInfo::availablePrinterNames().isEmpty() && printer.outputFileName().isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        // Falls back to the home folder when Qt reports no documents location.
        printer.setOutputFileName((folder.isEmpty() ? QDir::homePath() : folder) + "/Nestiva.pdf");
    }
    QPrintDialog dialog(&printer, parent);
    // No page numbers, no selection; printing to a file is offered.
    dialog.setOptions(QAbstractPrintDialog::PrintToFile);
    return dialog.exec() == QDialog::Accepted;
}

DoPrintDlg::PrinterChooser& chooser()
{
    // Initialised once per process; setPrinterChooser replaces it for every dialog made
    // afterwards.
    static DoPrintDlg::PrinterChooser c = qtChooser;
    return c;
}

} // namespace

DoPrintDlg::DoPrintDlg(const std::string& picturePath, QWidget* parent)
    : QDialog(parent), path_(picturePath), printer_(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName("DoPrintDlg");
    setWindowTitle("打印");
    resize(651, 539); // 434 x 332 dialog units
    preview_ = new PrintPreview(this);
    auto* print = new QPushButton("打印", this);
    print->setObjectName("IDOK");
    auto* cancel = new QPushButton("取消", this);
    cancel->setObjectName("IDCANCEL");
    auto* setup = new QPushButton("打印设置", this);
    setup->setObjectName("1061");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(print);
    buttons->addWidget(cancel);
    buttons->addWidget(setup);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addLayout(buttons);
    connect(print, &QPushButton::clicked, this, [this] { OnPrint(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(setup, &QPushButton::clicked, this, [this] { OnPrintSetup(); });
}

DoPrintDlg::~DoPrintDlg() = default;

void DoPrintDlg::setPrinterChooser(PrinterChooser c)
{
    // An empty chooser resets the default, so chooser() is never empty when called.
    chooser() = c ? std::move(c) : PrinterChooser(qtChooser);
}

void DoPrintDlg::placePreview()
{
    // From (10, 5) to 15 pixels before the right edge and 120 above the bottom.
    preview_->setGeometry(10, 5, std::max(1, width() - 15 - 10), std::max(1, height() - 120 - 5));
}

void DoPrintDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The preview is placed and the picture reloaded at every show, so path_ is read when the
    // dialog appears, not when it is built.
    placePreview();
    preview_->show();
    preview_->loadPicture(path_);
}

void DoPrintDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placePreview();
}

void DoPrintDlg::OnPrintSetup()
{
    // The result is ignored; whatever the user set stays in printer_ for OnPrint.
    chooser()(*printer_, true, this);
}

bool DoPrintDlg::OnPrint()
{
    if (!chooser()(*printer_, false, this))
        return false;
    const std::string title = QApplication::applicationDisplayName().toStdString();
    switch (win::printImageFile(*printer_, path_, title)) {
    case win::PrintResult::Printed: return true;
    case win::PrintResult::PictureUnreadable: win::messageBox("Error loading bitmap!"); return false;
    case win::PrintResult::JobRefused:
    // Both refusals fall through to the common report below.
    case win::PrintResult::PageRefused: break;
    }
    // The diagnostic names the output file when one is set, otherwise the printer.
    std::fprintf(stderr, "print: the printer refused the job (%s)\n",
                 qPrintable(printer_->outputFileName().isEmpty() ? printer_->printerName() : printer_->outputFileName()));
    win::messageBox(kPrintFailedText);
    return false;
}
