#pragma once
// Draws one-pixel solid lines with integer ends straight into a 32-bit
// picture, pixel for pixel as the painter's own cosmetic line stepping does
// (square caps, each line on its own), without the painter's per-pixel span
// handling. Lines it cannot place so (a point, an end outside the picture)
// are left for the painter.

#include <QLine>
#include <QVector>

class QPainter;

namespace VorIRI {

class LineRaster {
public:
    // True when the painter's state lets lines be written directly: a raster
    // painter on a detached 32-bit image, an integer translation at most (or
    // a clip of one rectangle and no transform), no antialiasing, source-over with an opaque solid cosmetic pen
    // of at most one pixel.
    static bool canDraw(QPainter& painter);

    // Writes the lines it can into the painter's image and moves the rest
    // to `rest` for the painter. Call only when canDraw() holds. Many lines
    // are written in bands of rows on a few threads kept for the purpose;
    // `bands` above 0 sets the number of bands (the picture is the same).
    static void draw(QPainter& painter, const QVector<QLine>& lines, QVector<QLine>& rest, int bands = 0);
    static void draw(QPainter& painter, const QLine* lines, int count, QVector<QLine>& rest, int bands = 0);

    // Draws the lines with the painter's pen: written straight into the
    // picture where canDraw() holds, by the painter where not, and the lines
    // it cannot place so by the painter too.
    static void drawLines(QPainter& painter, const QLine* lines, int count);

    // The number of bands for every draw() not given one (tests); 0 lets
    // the number of lines and of threads decide.
    static void setBands(int bands);
};

} // namespace VorIRI
