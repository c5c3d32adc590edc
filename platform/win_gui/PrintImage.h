#pragma once

#include <string>

class QPrinter;

namespace win {

enum class PrintResult { Printed, PictureUnreadable, JobRefused, PageRefused };

// Prints one page: the picture file stretched over the whole printable area
// (proportions not kept), smoothly scaled. The document is named `jobName`.
// Nothing is printed when the picture cannot be read.
PrintResult printImageFile(QPrinter& printer, const std::string& picturePath, const std::string& jobName);

// The same into a PDF file (A4), without a printer or a display.
PrintResult printImageFileToPdf(const std::string& picturePath, const std::string& pdfPath,
                                const std::string& jobName);

} // namespace win
