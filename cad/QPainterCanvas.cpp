/*
 * Implements the canvas on a QPainter. Single lines from drawLine are gathered in a per-thread
 * reused buffer and handed to LineRaster in one batch whenever any other state change or drawing
 * call arrives, and at destruction, so the order of drawing is kept. The constructor saves the
 * painter state and clears its brush; the destructor flushes and restores it. Angles are negated
 * and converted to Qt's sixteenths of a degree.
 */
#include "cad/QPainterCanvas.h"

#include "cad/LineRaster.h"

#include <QPainter>
#include <QPen>
#include <QPolygon>
#include <QTransform>

#include <cmath>

namespace VorIRI {

namespace {

// Canvas angles turn clockwise on the y-down surface, Qt's counter-clockwise,
// in sixteenths of a degree.
int qtAngle(double degrees)
{
    // 90 degrees becomes -1440; infinities and NaN give 0, and clamping to plus or minus 1e8 keeps
    // the rounded value inside an int.
    const double sixteenths = -degrees * 16.0;
    if (!std::isfinite(sixteenths))
        return 0;
    return static_cast<int>(std::lround(std::fmax(-1.0e8, std::fmin(1.0e8, sixteenths))));
}

QPolygon polygon(const std::vector<CanvasPoint>& points)
{
    // The polygon is sized first, then each point copied in order.
    QPolygon p(static_cast<int>(points.size()));
    for (int i = 0; i < p.size(); ++i)
        p.setPoint(i, points[static_cast<std::size_t>(i)].x, points[static_cast<std::size_t>(i)].y);
    return p;
}

} // namespace

namespace {

// The gathered lines' storage, kept between canvases of one thread: a large
// drawing gathers a hundred thousand lines on every frame.
QVector<QLine>& spareLines()
{
    // Each thread has its own buffer, so canvases on different threads never share one.
    thread_local QVector<QLine> spare;
    return spare;
}

} // namespace

QPainterCanvas::QPainterCanvas(QPainter& painter) : mPainter(painter)
{
    // Takes the thread's spare buffer with its capacity, leaving this canvas's empty vector in its
    // place.
    mLines.swap(spareLines());
    mPainter.save();
    mPainter.setBrush(Qt::NoBrush);
}

QPainterCanvas::~QPainterCanvas()
{
    // Gathered lines must reach the painter before its state is restored.
    flush();
    mPainter.restore();
    // Cleared and given back to the thread so the next canvas reuses the capacity.
    mLines.clear();
    mLines.swap(spareLines());
}

void QPainterCanvas::flush()
{
    if (mLines.isEmpty())
        return;
    LineRaster::drawLines(mPainter, mLines.constData(), static_cast<int>(mLines.size()));
    mLines.clear();
}

void QPainterCanvas::setPen(const Rgb& colour, double width)
{
    // Same colour and width as the last pen set here: nothing changes, so gathered lines keep
    // batching.
    if (mHasPen && colour == mPenColour && width == mPenWidth)
        return;
    // Gathered lines belong to the old pen, so they are drawn before it changes.
    flush();
    mHasPen = true;
    mPenColour = colour;
    mPenWidth = width;
    QPen pen(QColor(colour.r, colour.g, colour.b));
    pen.setWidthF(width);
    // Cosmetic keeps the width in device pixels whatever the transform, which LineRaster::canDraw
    // requires.
    pen.setCosmetic(true);
    mPainter.setPen(pen);
}

void QPainterCanvas::setTransform(const CanvasMatrix& m)
{
    // Lines gathered under the old transform are drawn before it changes.
    flush();
    mPainter.setWorldTransform(QTransform(m.m11, m.m12, m.m21, m.m22, m.dx, m.dy));
}

void QPainterCanvas::resetTransform()
{
    flush();
    mPainter.setWorldTransform(QTransform());
}

// Only gathers the line; it is drawn at the next flush.
void QPainterCanvas::drawLine(int x1, int y1, int x2, int y2) { mLines.append(QLine(x1, y1, x2, y2)); }

void QPainterCanvas::drawLines(const std::vector<CanvasPoint>& points)
{
    flush();
    mPainter.drawPolyline(polygon(points));
}

void QPainterCanvas::drawPolygon(const std::vector<CanvasPoint>& points)
{
    flush();
    mPainter.drawPolygon(polygon(points));
}

void QPainterCanvas::drawArc(double x, double y, double width, double height, double start, double sweep)
{
    flush();
    // A rectangle with a non-finite value is skipped, after the flush.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(width) || !std::isfinite(height))
        return;
    mPainter.drawArc(QRectF(x, y, width, height), qtAngle(start), qtAngle(sweep));
}

void QPainterCanvas::drawArcI(int x, int y, int width, int height, double start, double sweep)
{
    flush();
    mPainter.drawArc(QRect(x, y, width, height), qtAngle(start), qtAngle(sweep));
}

bool QPainterCanvas::visibleArea(double& left, double& top, double& right, double& bottom) const
{
    const QTransform m = mPainter.combinedTransform();
    // Needs an active painter on a device and no more than a translation; otherwise no area is
    // given and callers draw everything.
    if (!mPainter.isActive() || !mPainter.device() || m.type() > QTransform::TxTranslate)
        return false;
    QRectF area(0, 0, mPainter.device()->width(), mPainter.device()->height());
    // Device rectangle in painter coordinates: a translation of (10, 5) on a 100 by 50 device
    // gives (-10, -5) to (90, 45).
    area.translate(-m.dx(), -m.dy());
    if (mPainter.hasClipping())
        area &= mPainter.clipBoundingRect();
    left = area.left();
    top = area.top();
    right = area.right();
    bottom = area.bottom();
    return true;
}

void QPainterCanvas::setPixel(int x, int y, const Rgb& colour)
{
    flush();
    // The pen is changed only for this point and restored, so the pen recorded by setPen still
    // matches the painter.
    mPainter.save();
    mPainter.setPen(QPen(QColor(colour.r, colour.g, colour.b), 1.0));
    mPainter.drawPoint(x, y);
    mPainter.restore();
}

} // namespace VorIRI
