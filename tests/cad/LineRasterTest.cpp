// Lines written straight into the picture are the painter's own lines, pixel
// for pixel: steep and flat, either way round, short and long, at the edges,
// one by one and many in bands of rows.

#include "cad/LineRaster.h"

#include <QImage>
#include <QPainter>
#include <QPen>

#include <gtest/gtest.h>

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

QImage byRaster(const QVector<QLine>& lines, QSize size, QPoint shift = {}, QRect clip = {})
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
    LineRaster::draw(painter, lines, rest);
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
