/*
 * Records each canvas call as a Call with its name, numeric arguments and points, stamped with the
 * pen colour and transform current at that time. Pen and transform calls update that state before
 * recording themselves, so their own entry carries the new values. shapes filters the record down
 * to drawing calls.
 */
#include "cad/RecordingCanvas.h"

#include <utility>

namespace VorIRI {

void RecordingCanvas::record(Call call)
{
    // Every record is stamped with the last colour set and the last matrix.
    call.colour = mPen;
    call.matrix = mMatrix;
    mCalls.push_back(std::move(call));
}

void RecordingCanvas::setPen(const Rgb& colour, double width)
{
    mPen = colour;
    // Width is the only argument; the colour is in the stamp.
    record({"pen", {width}, {}, {}, {}});
}

void RecordingCanvas::setTransform(const CanvasMatrix& matrix)
{
    mMatrix = matrix;
    record({"transform", {matrix.m11, matrix.m12, matrix.m21, matrix.m22, matrix.dx, matrix.dy}, {}, {}, {}});
}

void RecordingCanvas::resetTransform()
{
    // Back to the default-constructed matrix.
    mMatrix = CanvasMatrix();
    record({"reset", {}, {}, {}, {}});
}

void RecordingCanvas::drawLine(int x1, int y1, int x2, int y2)
{
    // A line keeps its ends both as numbers and as two points.
    record({"line", {double(x1), double(y1), double(x2), double(y2)}, {{x1, y1}, {x2, y2}}, {}, {}});
}

void RecordingCanvas::drawLines(const std::vector<CanvasPoint>& points) { record({"lines", {}, points, {}, {}}); }

void RecordingCanvas::drawPolygon(const std::vector<CanvasPoint>& points) { record({"polygon", {}, points, {}, {}}); }

void RecordingCanvas::drawArc(double x, double y, double width, double height, double start, double sweep)
{
    record({"arc", {x, y, width, height, start, sweep}, {}, {}, {}});
}

void RecordingCanvas::drawArcI(int x, int y, int width, int height, double start, double sweep)
{
    record({"arcI", {double(x), double(y), double(width), double(height), start, sweep}, {}, {}, {}});
}

void RecordingCanvas::setPixel(int x, int y, const Rgb& colour)
{
    // A pixel carries its own colour instead of the pen's, so it is stamped here rather than
    // through record.
    Call call{"pixel", {double(x), double(y)}, {{x, y}}, {}, {}};
    call.matrix = mMatrix;
    call.colour = colour;
    mCalls.push_back(std::move(call));
}

std::vector<RecordingCanvas::Call> RecordingCanvas::shapes() const
{
    std::vector<Call> out;
    // Keeps every entry but pen, transform and reset, in call order.
    for (const Call& c : mCalls)
        if (c.op != "pen" && c.op != "transform" && c.op != "reset")
            out.push_back(c);
    return out;
}

} // namespace VorIRI
