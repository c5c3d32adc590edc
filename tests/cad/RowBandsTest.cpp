// Work in bands of rows on the kept threads: every row done once, whatever
// the split and with callers on several threads at once; a picture filled or
// copied so is the painter's own, and pictures it cannot write are refused
// untouched.

#include "cad/RowBands.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>
#include <vector>

using namespace VorIRI;

namespace {

QImage noise(QSize size, QImage::Format format, unsigned seed)
{
    QImage image(size, format);
    std::mt19937 random(seed);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(random() & 255, random() & 255, random() & 255));
    return image;
}

// Each row's count of calls covering it, over one run.
std::vector<int> coverage(int top, int bottom, int bands)
{
    std::vector<std::atomic<int>> rows(static_cast<std::size_t>(bottom + 1));
    RowBands::run(top, bottom, bands, [&](int from, int to) {
        EXPECT_LT(from, to);
        for (int y = from; y < to; ++y)
            ++rows[static_cast<std::size_t>(y)];
    });
    std::vector<int> counts;
    for (const auto& r : rows)
        counts.push_back(r.load());
    return counts;
}

} // namespace

TEST(RowBands, EveryRowIsDoneOnce)
{
    const struct {
        int top, bottom, bands;
    } cases[] = {{0, 100, 1}, {0, 100, 7}, {13, 14, 5}, {5, 37, 32}, {0, 10, 40}, {3, 3, 4}, {9, 2, 4}, {0, 50, 0}};
    for (const auto& c : cases) {
        const std::vector<int> counts = coverage(c.top, c.bottom, c.bands);
        for (int y = 0; y < static_cast<int>(counts.size()); ++y) {
            const int expected = c.bands > 0 && y >= c.top && y < c.bottom ? 1 : 0;
            EXPECT_EQ(counts[static_cast<std::size_t>(y)], expected)
                << "rows " << c.top << ".." << c.bottom << " in " << c.bands << " bands, row " << y;
        }
    }
    // Callers on several threads at once each get all their rows.
    std::vector<std::thread> callers;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                const std::vector<int> counts = coverage(0, 64 + t, 3 + (i + t) % 9);
                for (std::size_t y = 0; y + 1 < counts.size(); ++y)
                    wrong += counts[y] != 1;
            }
        });
    for (std::thread& c : callers)
        c.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(RowBands, FillAndCopyAreThePaintersOwn)
{
    const QSize size(300, 260);
    for (QImage::Format format : {QImage::Format_RGB32, QImage::Format_ARGB32_Premultiplied}) {
        for (const QRect area : {QRect(10, 20, 200, 150), QRect(-5, -7, 400, 400), QRect(299, 0, 1, 260),
                                 QRect(0, 259, 300, 1), QRect(50, 50, 0, 10)}) {
            QImage filled = noise(size, format, 1);
            QImage painted = filled.copy();
            QPainter(&painted).fillRect(area, QColor(20, 140, 250));
            ASSERT_TRUE(RowBands::fill(filled, area, 20, 140, 250));
            EXPECT_EQ(filled, painted) << format;
        }
        const QImage from = noise(QSize(700, 600), format, 2);
        for (const QPoint at : {QPoint(0, 0), QPoint(123, 77), QPoint(400, 340)}) {
            QImage copied = noise(size, format, 3);
            QImage painted = copied.copy();
            QPainter p(&painted);
            p.setCompositionMode(QPainter::CompositionMode_Source);
            p.drawImage(0, 0, from, at.x(), at.y(), size.width(), size.height());
            p.end();
            ASSERT_TRUE(RowBands::copy(from, at, copied));
            EXPECT_EQ(copied, painted) << format << " at " << at.x() << "," << at.y();
        }
    }

    // Refused, untouched: another pixel format, a picture sharing its
    // pixels with another, a part reaching beyond the source.
    QImage narrow = noise(size, QImage::Format_RGB888, 4);
    const QImage narrowBefore = narrow.copy();
    EXPECT_FALSE(RowBands::fill(narrow, narrow.rect(), 0, 0, 0));
    EXPECT_EQ(narrow, narrowBefore);
    QImage shared = noise(size, QImage::Format_RGB32, 5);
    const QImage other = shared;
    EXPECT_FALSE(RowBands::fill(shared, shared.rect(), 0, 0, 0));
    EXPECT_FALSE(RowBands::copy(noise(size, QImage::Format_RGB32, 6), QPoint(0, 0), shared));
    EXPECT_EQ(shared, noise(size, QImage::Format_RGB32, 5));
    QImage target = noise(size, QImage::Format_RGB32, 7);
    const QImage targetBefore = target.copy();
    const QImage source = noise(QSize(320, 280), QImage::Format_RGB32, 8);
    EXPECT_FALSE(RowBands::copy(source, QPoint(21, 0), target));
    EXPECT_FALSE(RowBands::copy(source, QPoint(-1, 3), target));
    EXPECT_FALSE(RowBands::copy(source.convertToFormat(QImage::Format_ARGB32_Premultiplied), QPoint(0, 0), target));
    EXPECT_TRUE(RowBands::copy(source, QPoint(20, 20), target));
    EXPECT_EQ(target, source.copy(20, 20, 300, 260));
    EXPECT_NE(target, targetBefore);
}
