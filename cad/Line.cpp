/*
 * A line keeps its ends as model points made by toModel. Outside an INSERT it is drawn from the
 * window points set by adjustPosition. Inside one INSERT level it is drawn from the model points,
 * scaled by beginInsert's factors under that level's transform. Lines two or more levels deep are
 * not drawn.
 */
#include "cad/Line.h"

namespace VorIRI {

int Line::mHighlightCounter = 0;

Line::Line(double sx, double sy, double, double ex, double ey, double, const std::string& name, int type,
           Block* block, const std::vector<TransParam>& stack)
    : Entity(name, type, block, stack)
{
    mStart = toModel(sx, sy);
    mEnd = toModel(ex, ey);
    // Runs after toModel has read the stack, so only levels below the first are flipped.
    negateDeeperInsertY();
}

void Line::adjustPosition(int, int)
{
    // Inside an INSERT only the insert point is mapped; draw places the ends relative to it.
    if (inInsert()) {
        adjustInsertPoint();
        return;
    }
    mWindowStart = convertToWindow(mStart);
    mWindowEnd = convertToWindow(mEnd);
}

void Line::adjustPosition(int i, int height, double originX, double originY, double scale)
{
    const Vector2 origin(originX, originY);
    mWindowStart = convertToWindow(i, height, mStart, origin, scale);
    mWindowEnd = convertToWindow(i, height, mEnd, origin, scale);
    adjustInsertPoint(height, origin, scale);
}

Rgb Line::drawColour() const
{
    // A counter of 0 gives the highlight pen {255, 0, 255}.
    const auto g = static_cast<std::uint8_t>(mHighlightCounter);
    return penColour({255, g, static_cast<std::uint8_t>(255 - g)});
}

void Line::draw(Canvas& canvas)
{
    canvas.setPen(drawColour(), 1.0);
    if (!inInsert()) {
        canvas.drawLine(truncateToInt(mWindowStart.x), truncateToInt(mWindowStart.y), truncateToInt(mWindowEnd.x),
                        truncateToInt(mWindowEnd.y));
        return;
    }
    double kx, ky;
    // Returns false for two or more INSERT levels, which leaves the line undrawn.
    if (!beginInsert(canvas, kx, ky))
        return;
    canvas.drawLine(truncateToInt(kx * mStart.x), truncateToInt(ky * mStart.y), truncateToInt(kx * mEnd.x),
                    truncateToInt(ky * mEnd.y));
    canvas.resetTransform();
}

} // namespace VorIRI
