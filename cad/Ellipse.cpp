/*
 * Builds an elliptic arc's geometry from drawing units and draws it under a rotated canvas
 * transform. The constructor places the centre and the major-axis end through toModel and turns
 * the major-axis direction into mAxisAngle. adjustPosition maps those points, or only the INSERT
 * point, to window pixels. draw then uses window points for a plain ellipse, and for one INSERT
 * level it uses model points scaled by that level. Ellipses nested two or more INSERT levels deep
 * are not drawn.
 */
#include "cad/Ellipse.h"

#include <cmath>

namespace VorIRI {

int Ellipse::mHighlightCounter = 0;

Ellipse::Ellipse(double cx, double cy, double, double mx, double my, double, double ratio, double start, double end,
                 const std::string& name, int type, Block* block, const std::vector<TransParam>& stack)
    : Entity(name, type, block, stack), mRatio(ratio), mStart(start), mEnd(end)
{
    mCentre2 = toModel(cx, cy);
    mMajorEnd = toModel(cx + mx, cy + my);
    Vector2 u(mx, my);
    if (!inInsert())
        u *= getMetrics();
    if (u.length() > 1e-8)
        u.normalise();
    const float pi = 3.1415926535f;
    // The angle is measured from the negative x direction, with its sign taken from u.y: an axis
    // along (1, 0) gives acos(-1), 180 degrees; along (0, -1) it gives -90 degrees; a zero-length
    // u stays (0, 0) and gives 90.
    float angle = std::acos(static_cast<float>(-u.x));
    if (u.y < 0)
        angle = -angle;
    mAxisAngle = static_cast<double>(angle * 180.0f / pi);
    // Runs after toModel has read the stack, so only levels below the first are flipped.
    negateDeeperInsertY();
}

void Ellipse::adjustPosition(int, int)
{
    // Inside an INSERT only the insert point is mapped; draw places the arc relative to it.
    if (inInsert()) {
        adjustInsertPoint();
        return;
    }
    mWindowCentre = convertToWindow(mCentre2);
    mWindowMajorEnd = convertToWindow(mMajorEnd);
}

// Maps both the arc's points and the insert point, whichever geometry draw will use.
void Ellipse::adjustPosition(int i, int height, double originX, double originY, double scale)
{
    const Vector2 origin(originX, originY);
    mWindowCentre = convertToWindow(i, height, mCentre2, origin, scale);
    mWindowMajorEnd = convertToWindow(i, height, mMajorEnd, origin, scale);
    adjustInsertPoint(height, origin, scale);
}

void Ellipse::draw(Canvas& canvas)
{
    // The highlight pen follows the counter's low byte: a counter of 0 gives {255, 0, 255}.
    const auto g = static_cast<std::uint8_t>(mHighlightCounter);
    canvas.setPen(penColour({255, g, static_cast<std::uint8_t>(255 - g)}), 1.0);
    // The parameters in radians become degrees mirrored about 180: start 0 and end pi/2 give start
    // 180 and sweep -90.
    const double start = 180.0 - mStart * 180.0 / 3.1415926535;
    const double sweep = -(mEnd - mStart) * 180.0 / 3.1415926535;
    if (!inInsert()) {
        const Vector2 c = mWindowCentre;
        // The semi-major length in pixels; the arc's box is 2t wide and 2t * mRatio high, centred
        // on c, and is turned about c by mAxisAngle.
        const double t = (mWindowMajorEnd - c).length();
        CanvasMatrix m;
        m.translate(c.x, c.y);
        m.rotate(mAxisAngle);
        m.translate(-c.x, -c.y);
        canvas.setTransform(m);
        canvas.drawArcI(truncateToInt(c.x - t), truncateToInt(c.y - t * mRatio), truncateToInt(2 * t),
                        truncateToInt(2 * t * mRatio), start, sweep);
        canvas.resetTransform();
        return;
    }
    if (mStack.size() != 1)
        return;
    // Inside an INSERT the ellipse is turned to its own axis in the block's
    // frame, then placed by the INSERT.
    const TransParam& level = mStack.front();
    // kx and ky turn the drawing-unit centre and length into local pixels, as in
    // Entity::beginInsert.
    const double f = getMetrics();
    const double kx = level.scaleX * mActualScale * f;
    const double ky = level.scaleY * mActualScale * f;
    const Vector2 c = mCentre2;
    const double t = (mMajorEnd - c).length();
    CanvasMatrix m;
    m.translate(mWindowInsert.x, mWindowInsert.y);
    m.rotate(-level.rotation);
    m.scale(level.signX, level.signY);
    m.translate(c.x * kx, c.y * ky);
    m.rotate(mAxisAngle);
    m.translate(-c.x * kx, -c.y * ky);
    canvas.setTransform(m);
    canvas.drawArc((c.x - t) * kx, (c.y - t * mRatio) * ky, 2 * t * kx, 2 * t * mRatio * ky, start, sweep);
    canvas.resetTransform();
}

} // namespace VorIRI
