#include "platform/win_gui/PrintImage.h"

#include <QImage>
#include <QPainter>
#include <QPrinter>

namespace win {

// Fits a picture file into a printer's printable area with its proportions kept and centred. The
// PDF variant prepares a high-resolution A4 PDF printer and then follows the same path.
QRect fitKeepingProportions(const QSize& picture, const QRect& area)
{
    // An empty picture or area returns the area as it is.
    if (picture.isEmpty() || area.isEmpty())
        return area;
    const QSize fitted = picture.scaled(area.size(), Qt::KeepAspectRatio);
    // Example: a 400x200 picture in a 1000x1000 area scales to 1000x500, so it is offset by
    // (1000-500)/2 = 250 and lands at (0, 250, 1000, 500).
    return QRect(area.x() + (area.width() - fitted.width()) / 2, area.y() + (area.height() - fitted.height()) / 2,
                 fitted.width(), fitted.height());
}

PrintResult printImageFile(QPrinter& printer, const std::string& picturePath, const std::string& jobName)
{
    QImage picture;
    if (!picture.load(QString::fromStdString(picturePath)))
        return PrintResult::PictureUnreadable;
    printer.setDocName(QString::fromStdString(jobName));
    printer.setFromTo(1, 1);
    QPainter painter;
    if (!painter.begin(&printer))
        return PrintResult::JobRefused;
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect page = painter.viewport();
    painter.setViewport(page);
    // The window matches the viewport's own size, so one logical unit is one device pixel and the
    // fitted rectangle is in page pixels.
    painter.setWindow(0, 0, page.width(), page.height());
    painter.drawImage(fitKeepingProportions(picture.size(), QRect(0, 0, page.width(), page.height())), picture);
    // end() finishes the page; false there means the printer did not take the output.
    if (!painter.end())
        return PrintResult::PageRefused;
    return PrintResult::Printed;
}

PrintResult printImageFileToPdf(const std::string& picturePath, const std::string& pdfPath, const std::string& jobName)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdfPath));
    printer.setPageSize(QPageSize(QPageSize::A4));
    return printImageFile(printer, picturePath, jobName);
}

} // namespace win
