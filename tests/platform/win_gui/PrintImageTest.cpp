// Printing a picture: one PDF page without a printer or a display; an
// unreadable picture prints nothing.
#include <gtest/gtest.h>

#include "platform/win_gui/PrintImage.h"

#include <QImage>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(PrintImage, PictureBecomesOnePdfPage)
{
    const fs::path dir = fs::temp_directory_path() / ("nestiva_print_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    QImage picture(1000, 500, QImage::Format_RGB32);
    picture.fill(QColor(30, 120, 200));
    ASSERT_TRUE(picture.save(QString::fromStdString((dir / "screen_pic_print.bmp").string()), "BMP"));

    const fs::path pdf = dir / "out.pdf";
    EXPECT_EQ(win::printImageFileToPdf((dir / "screen_pic_print.bmp").string(), pdf.string(), "Nestiva"),
              win::PrintResult::Printed);
    ASSERT_TRUE(fs::exists(pdf));
    std::ifstream in(pdf, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.compare(0, 5, "%PDF-"), 0);
    EXPECT_NE(text.find("/Count 1"), std::string::npos); // one page

    const fs::path none = dir / "none.pdf";
    EXPECT_EQ(win::printImageFileToPdf((dir / "absent.bmp").string(), none.string(), "Nestiva"),
              win::PrintResult::PictureUnreadable);
    EXPECT_FALSE(fs::exists(none));
    fs::remove_all(dir);
}
