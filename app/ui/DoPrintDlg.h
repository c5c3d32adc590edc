#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

class PrintPreview;
class QPrinter;

// The print dialog (dialog 264, "打印"): a preview of the saved screen picture
// and the buttons "打印", "取消" and "打印设置".
class DoPrintDlg : public QDialog
{
public:
    enum { IDC_PRINT_SETUP = 1061, IDC_PREVIEW = 100000 };
    // Shown when the printer (or the PDF file) refuses the job or its page.
    static constexpr const char* kPrintFailedText = "打印失败！";

    // Asks for the printer (print dialog or set-up); true to go on. Tests and
    // headless runs replace it.
    using PrinterChooser = std::function<bool(QPrinter& printer, bool setupOnly, QWidget* parent)>;

    DoPrintDlg(const std::string& picturePath, QWidget* parent);
    ~DoPrintDlg() override;

    static void setPrinterChooser(PrinterChooser chooser);

    // "打印": asks for the printer and prints the picture as one page; the
    // dialog stays open. False when cancelled or nothing was printed; a
    // refused job or page is reported with kPrintFailedText.
    bool OnPrint();
    // "打印设置": the printer set-up only.
    void OnPrintSetup();

    PrintPreview* preview() const { return preview_; }
    QPrinter& printer() { return *printer_; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placePreview();

    std::string path_;
    PrintPreview* preview_;
    std::unique_ptr<QPrinter> printer_;
};
