/*
 * Turns a DXF arc into model coordinates, places it in window coordinates and draws it, either
 * directly or through the transform of the block insert it sits in. One of the adjustPosition
 * overloads must run before draw, since draw reads only the window centre and radius they compute.
 */
#include "cad/Arc.h"

namespace VorIRI {

Arc::Arc(double cx, double cy, double, double radius, double startAngle, double endAngle, const std::string& name,
         int type, Block* block, const std::vector<TransParam>& stack)
    : Entity(name, type, block, stack), mStartAngle(startAngle), mEndAngle(endAngle)
{
    // The z coordinate passed to the constructor is ignored; only x and y are kept.
    mCentre2 = toModel(cx, cy);
    mRadius = toModelLength(radius);
    // After this start is never above end, so the sweep is positive. Example: start 350 and end 10
    // become start -10 and end 10, a sweep of 20 degrees.
    if (mStartAngle > mEndAngle)
        mStartAngle -= 360.0;   // a positive sweep
}

void Arc::adjustPosition(int, int)
{
    // Inside an insert the arc is drawn in model units through beginInsert, so only the insert
    // point is updated.
    if (inInsert()) {
        adjustInsertPoint();
        return;
    }
    mWindowCentre = convertToWindow(mCentre2);
    // The model radius is multiplied by the actual scale here, while the other overload divides by
    // its scale argument.
    mWindowRadius = mRadius * mActualScale;
}

void Arc::adjustPosition(int i, int height, double originX, double originY, double scale)
{
    const Vector2 origin(originX, originY);
    mWindowCentre = convertToWindow(i, height, mCentre2, origin, scale);
    mWindowRadius = mRadius / scale;
    adjustInsertPoint(height, origin, scale);
}

void Arc::draw(Canvas& canvas)
{
    // Only the low byte of the colour index feeds the pen: green takes that byte and blue takes
    // 255 minus it.
    const auto g = static_cast<std::uint8_t>(mColourIndex & 0xff);
    canvas.setPen(penColour({255, g, static_cast<std::uint8_t>(255 - g)}), 1.0);
    // The window's y axis points down: a counter-clockwise DXF arc is drawn
    // clockwise from the mirrored end angle.
    const double start = 360.0 - mEndAngle;
    const double sweep = mEndAngle - mStartAngle;
    if (!inInsert()) {
        const double r = mWindowRadius;
        canvas.drawArc(mWindowCentre.x - r, mWindowCentre.y - r, 2 * r, 2 * r, start, sweep);
        return;
    }
    double kx, ky;
    // When beginInsert fails nothing is drawn; when it succeeds the transform it set is reset
    // after drawing.
    if (!beginInsert(canvas, kx, ky))
        return;
    const double r = mRadius;
    canvas.drawArc((mCentre2.x - r) * kx, (mCentre2.y - r) * ky, 2 * r * kx, 2 * r * ky, start, sweep);
    canvas.resetTransform();
}

} // namespace VorIRI
