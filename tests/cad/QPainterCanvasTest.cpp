// The QPainter canvas turns clockwise canvas angles into Qt's
// counter-clockwise ones and applies the world transform.

#include "cad/QPainterCanvas.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace VorIRI;

namespace {

QImage paint(const std::function<void(Canvas&)>& draw)
{
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    {
        QPainterCanvas canvas(painter);
        canvas.setPen({255, 0, 0}, 1.0);
        draw(canvas);
    }
    painter.end();
    return image;
}

bool red(const QImage& image, int x, int y) { return image.pixelColor(x, y) == QColor(255, 0, 0); }

bool anyRedIn(const QImage& image, int x0, int y0, int x1, int y1)
{
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (red(image, x, y))
                return true;
    return false;
}

} // namespace

TEST(QPainterCanvas, ArcSweepsClockwiseOnScreen)
{
    // From 0 (east) sweeping 90 clockwise on a y-down surface reaches south.
    const QImage image = paint([](Canvas& c) { c.drawArc(10, 10, 80, 80, 0, 90); });
    EXPECT_TRUE(anyRedIn(image, 50, 50, 100, 100));    // lower right quarter
    EXPECT_FALSE(anyRedIn(image, 0, 0, 49, 49));       // upper left stays empty
    EXPECT_FALSE(anyRedIn(image, 51, 0, 100, 45));     // upper right stays empty
}

TEST(QPainterCanvas, TransformAndShapes)
{
    const QImage image = paint([](Canvas& c) {
        CanvasMatrix m;
        m.translate(50, 50);
        m.rotate(90);
        c.setTransform(m);
        c.drawLine(0, 0, 30, 0);   // turns to point down
        c.resetTransform();
        c.drawPolygon({{5, 5}, {20, 5}, {20, 20}});
        c.setPixel(90, 10, {0, 0, 255});
    });
    EXPECT_TRUE(red(image, 50, 70));
    EXPECT_FALSE(red(image, 70, 50));
    EXPECT_TRUE(red(image, 12, 5));
    EXPECT_EQ(image.pixelColor(90, 10), QColor(0, 0, 255));
}
