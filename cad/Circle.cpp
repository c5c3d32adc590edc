/*
 * Places a full circle in window coordinates and draws it, either directly or through the
 * transform of the block insert it sits in. The caller passes the radius already multiplied by the
 * insert scales. One of the adjustPosition overloads must run before draw, since draw reads only
 * the window centre and radius they compute.
 */
#include "cad/Circle.h"

namespace VorIRI {

// Shared by all circles, and only read here.
int Circle::mHighlightCounter = 0;

Circle::Circle(double cx, double cy, double, double radius, const std::string& name, int type, Block* block,
               const std::vector<TransParam>& stack)
    : Entity(name, type, block, stack)
{
    mCentre2 = toModel(cx, cy);
    // The caller has already applied the absolute product of the insert scaleX values to this
    // radius.
    mRadius = toModelLength(radius);
    negateDeeperInsertY();
}

void Circle::adjustPosition(int, int)
{
    if (inInsert()) {
        adjustInsertPoint();
        return;
    }
    mWindowCentre = convertToWindow(mCentre2);
    // The model radius is multiplied by the actual scale here, while the other overload divides by
    // its scale argument.
    mWindowRadius = mRadius * mActualScale;
}

void Circle::adjustPosition(int i, int height, double originX, double originY, double scale)
{
    const Vector2 origin(originX, originY);
    mWindowCentre = convertToWindow(i, height, mCentre2, origin, scale);
    mWindowRadius = mRadius / scale;
    adjustInsertPoint(height, origin, scale);
}

void Circle::draw(Canvas& canvas)
{
    if (!inInsert()) {
        // Outside inserts the pen follows the shared counter, not the circle's own colour index.
        const auto g = static_cast<std::uint8_t>(mHighlightCounter);
        canvas.setPen(penColour({251, g, static_cast<std::uint8_t>(255 - g)}), 1.0);
        const double r = mWindowRadius;
        canvas.drawArc(mWindowCentre.x - r, mWindowCentre.y - r, 2 * r, 2 * r, 0.0, 360.0);
        return;
    }
    const auto g = static_cast<std::uint8_t>(mColourIndex & 0xff);
    canvas.setPen(penColour({255, g, static_cast<std::uint8_t>(255 - g)}), 1.0);
    double kx, ky;
    if (!beginInsert(canvas, kx, ky))
        return;
    // The model radius already carries the INSERT scale, which the local
    // factors apply again: draw the block's own radius.
    const double product = mStack.front().scaleX;
    // Example: a front scaleX of 2 and a model radius of 10 give a drawn radius of 5. A zero
    // factor draws a radius of 0.
    const double r = product != 0.0 ? mRadius / product : 0.0;
    canvas.drawArc((mCentre2.x - r) * kx, (mCentre2.y - r) * ky, 2 * r * kx, 2 * r * ky, 0.0, 360.0);
    canvas.resetTransform();
}

} // namespace VorIRI
