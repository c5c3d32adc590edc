#pragma once

#include <string>

#include <QRect>
#include <QSize>

class QPrinter;

namespace win {

enum class PrintResult { Printed, PictureUnreadable, JobRefused, PageRefused };

// The largest rectangle of the picture's proportions inside `area`, centred:
// a picture printed or previewed keeps its shape (a round table stays round).
QRect fitKeepingProportions(const QSize& picture, const QRect& area);

// Prints one page: the picture file as large as the printable area allows,
// proportions kept, centred, smoothly scaled. The document is named `jobName`.
// Nothing is printed when the picture cannot be read.
PrintResult printImageFile(QPrinter& printer, const std::string& picturePath, const std::string& jobName);

// The same into a PDF file (A4), without a printer or a display.
PrintResult printImageFileToPdf(const std::string& picturePath, const std::string& pdfPath,
                                const std::string& jobName);

} // namespace win
