// Lines written straight into the picture are the painter's own lines, pixel
// for pixel: steep and flat, either way round, short and long, at the edges,
// one by one and many in bands of rows (lines across band edges, ending on
// them, bands of one row).

#include "cad/LineRaster.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

using namespace VorIRI;

namespace {

QPen cosmeticPen(QColor colour)
{
    QPen pen(colour);
    pen.setWidthF(1.0);
    pen.setCosmetic(true);
    return pen;
}

QImage byPainter(const QVector<QLine>& lines, QSize size, QPoint shift = {}, QRect clip = {})
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setPen(cosmeticPen(QColor(255, 200, 10)));
    if (!clip.isNull())
        painter.setClipRect(clip);
    painter.translate(shift);
    painter.drawLines(lines);
    return image;
}

QImage byRaster(const QVector<QLine>& lines, QSize size, QPoint shift = {}, QRect clip = {}, int bands = 0)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setPen(cosmeticPen(QColor(255, 200, 10)));
    if (!clip.isNull())
        painter.setClipRect(clip);
    painter.translate(shift);
    EXPECT_EQ(LineRaster::canDraw(painter), clip.isNull() || shift.isNull());
    if (!LineRaster::canDraw(painter))
        return image;
    QVector<QLine> rest;
    LineRaster::draw(painter, lines, rest, bands);
    painter.drawLines(rest);
    return image;
}

} // namespace

TEST(LineRaster, EveryLineIsThePaintersOwn)
{
    const QSize size(160, 120);
    std::mt19937 random(11);
    std::uniform_int_distribution<int> x(-10, 170), y(-10, 130), shortStep(-3, 3);
    int checked = 0;
    for (int i = 0; i < 20000; ++i) {
        QLine l(x(random), y(random), 0, 0);
        if (i % 2 == 0)
            l.setP2(QPoint(l.x1() + shortStep(random), l.y1() + shortStep(random)));
        else
            l.setP2(QPoint(x(random), y(random)));
        const QVector<QLine> one{l};
        const QImage expected = byPainter(one, size);
        const QImage got = byRaster(one, size);
        if (expected != got) {
            ADD_FAILURE() << "line " << l.x1() << "," << l.y1() << " - " << l.x2() << "," << l.y2();
            if (++checked > 10)
                return;
        }
    }
}

TEST(LineRaster, ManyLinesUnderAShiftAndTheRefusedStates)
{
    const QSize size(300, 200);
    std::mt19937 random(5);
    std::uniform_int_distribution<int> x(-40, 340), y(-40, 240);
    QVector<QLine> lines;
    for (int i = 0; i < 3000; ++i)
        lines.append(QLine(x(random), y(random), x(random), y(random)));
    EXPECT_EQ(byPainter(lines, size), byRaster(lines, size));
    EXPECT_EQ(byPainter(lines, size, {17, -9}), byRaster(lines, size, {17, -9}));
    // Enough lines to be drawn in bands of rows side by side.
    for (int i = 0; i < 30000; ++i)
        lines.append(QLine(x(random), y(random), x(random) / 4, y(random)));
    EXPECT_EQ(byPainter(lines, size), byRaster(lines, size));
    EXPECT_EQ(byPainter(lines, size, {-5, 31}), byRaster(lines, size, {-5, 31}));
    // Under a clip, what lies inside it is what an unclipped drawing has there.
    for (const QRect clip : {QRect(40, 30, 100, 50), QRect(-10, 150, 400, 80), QRect(0, 0, 1, 200)}) {
        const QImage whole = byPainter(lines, size);
        const QImage clipped = byPainter(lines, size, {}, clip);
        EXPECT_EQ(clipped, byRaster(lines, size, {}, clip));
        QImage masked(size, QImage::Format_RGB32);
        masked.fill(Qt::black);
        QPainter(&masked).drawImage(clip.topLeft(), whole.copy(clip));
        EXPECT_EQ(clipped, masked);
    }

    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.setPen(cosmeticPen(Qt::red));
    EXPECT_TRUE(LineRaster::canDraw(painter));
    painter.setRenderHint(QPainter::Antialiasing);
    EXPECT_FALSE(LineRaster::canDraw(painter));
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.scale(2, 2);
    EXPECT_FALSE(LineRaster::canDraw(painter));
    painter.resetTransform();
    painter.setPen(QPen(QColor(255, 0, 0, 128)));
    EXPECT_FALSE(LineRaster::canDraw(painter));
    painter.setPen(cosmeticPen(Qt::red));
    painter.setClipRegion(QRegion(0, 0, 10, 10) + QRegion(20, 20, 5, 5));
    EXPECT_FALSE(LineRaster::canDraw(painter));
    painter.setClipRect(0, 0, 10, 10);
    EXPECT_TRUE(LineRaster::canDraw(painter));
    painter.setClipping(false);
    painter.setCompositionMode(QPainter::CompositionMode_Xor);
    EXPECT_FALSE(LineRaster::canDraw(painter));
}

TEST(LineRaster, BandsOfRowsGiveThePaintersPicture)
{
    const QSize size(200, 96);
    const QRect clip(13, 9, 170, 61);
    const int bandCounts[] = {2, 3, 7, 12, 61, 96, 131}; // 61 and 96: bands of one row, 131: some empty
    QVector<QLine> lines;
    // Shallow lines over the whole width cross band edges a few columns
    // apart; steep ones cross them a row at a time.
    for (int y = 0; y < 96; y += 3) {
        lines.append(QLine(0, y, 199, std::min(95, y + 5)));
        lines.append(QLine(198, y, 1, std::max(0, y - 2)));
        lines.append(QLine(y * 2, 0, y * 2 + 7, 95));
        lines.append(QLine(y * 2 + 1, 95, 190 - y, 0));
    }
    // Lines that end on a band's first row or the row before it, from above
    // and from below, flat and steep, for the bands over the whole picture
    // and over the clip.
    for (int count : bandCounts)
        for (const QRect area : {QRect(QPoint(0, 0), size), clip})
            for (int b = 1; b < count; ++b) {
                const int edge = area.top() + area.height() * b / count;
                if (edge >= area.bottom())
                    continue;
                for (int e : {edge, edge - 1}) {
                    const int x = (b * 37 + count * 11) % 150;
                    lines.append(QLine(x, std::max(0, e - 3), x + 40, e));
                    lines.append(QLine(x + 45, std::min(95, e + 4), x + 5, e));
                    lines.append(QLine(x + 3, std::max(0, e - 20), x + 6, e));
                    lines.append(QLine(x + 9, e, x + 12, std::min(95, e + 20)));
                }
            }
    // And many short ones anywhere.
    std::mt19937 random(3);
    std::uniform_int_distribution<int> x(0, 199), y(0, 95), step(-12, 12);
    for (int i = 0; i < 600; ++i) {
        const int ax = x(random), ay = y(random);
        lines.append(QLine(ax, ay, std::clamp(ax + step(random), 0, 199), std::clamp(ay + step(random), 0, 95)));
    }
    struct Case {
        const char* what;
        QPoint shift;
        QRect clip;
    } cases[] = {{"whole picture", {}, {}}, {"shifted", {-4, 3}, {}}, {"clipped", {}, clip}};
    for (const Case& c : cases) {
        const QImage expected = byPainter(lines, size, c.shift, c.clip);
        EXPECT_EQ(byRaster(lines, size, c.shift, c.clip, 1), expected) << c.what;
        for (int count : bandCounts)
            EXPECT_EQ(byRaster(lines, size, c.shift, c.clip, count), expected) << c.what << ", " << count << " bands";
    }
    // Set for every drawing, as the plan does for its underlay.
    LineRaster::setBands(5);
    EXPECT_EQ(byRaster(lines, size), byPainter(lines, size));
    LineRaster::setBands(0);
}
