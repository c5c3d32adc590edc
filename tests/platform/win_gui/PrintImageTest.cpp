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

// The printed and previewed picture keeps its proportions, centred.
TEST(PrintImage, FitKeepsTheProportions)
{
    struct Case
    {
        QSize picture;
        QRect area, fitted;
    } cases[] = {
        {{1000, 500}, {0, 0, 400, 400}, {0, 100, 400, 200}},
        {{500, 1000}, {0, 0, 400, 400}, {100, 0, 200, 400}},
        {{1200, 1000}, {0, 0, 4960, 7015}, {0, 1441, 4960, 4133}}, // a screen on an A4 page
        {{100, 100}, {10, 20, 50, 30}, {20, 20, 30, 30}},
        {{0, 0}, {0, 0, 40, 30}, {0, 0, 40, 30}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win::fitKeepingProportions(c.picture, c.area), c.fitted) << c.picture.width() << "x" << c.picture.height();
}

// A PDF that cannot be written (its folder is missing) is a refused job.
TEST(PrintImage, UnwritableOutputIsARefusedJob)
{
    const fs::path dir = fs::temp_directory_path() / ("nestiva_print_refused_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(QString::fromStdString((dir / "p.bmp").string()), "BMP"));
    EXPECT_EQ(win::printImageFileToPdf((dir / "p.bmp").string(), (dir / "no-folder/out.pdf").string(), "Nestiva"),
              win::PrintResult::JobRefused);
    fs::remove_all(dir);
}
