/*
 * Keeps one model point, maps it to a window position on each re-projection and sets that single
 * pixel when drawn, in its palette colour or a highlight shade.
 */
#include "cad/Point.h"

namespace VorIRI {

int Point::mHighlightCounter = 0;

Point::Point(double x, double y, double, const std::string& name, int type, Block* block,
             const std::vector<TransParam>& stack)
    : Entity(name, type, block, stack)
{
    mPoint = toModel(x, y);
}

void Point::adjustPosition(int, int) { mWindowPoint = convertToWindow(mPoint); }

void Point::adjustPosition(int i, int height, double originX, double originY, double scale)
{
    mWindowPoint = convertToWindow(i, height, mPoint, Vector2(originX, originY), scale);
}

void Point::draw(Canvas& canvas)
{
    // Clamps the colour index into the palette's 0 to 255 range and stores it back.
    if (mColourIndex < 0)
        mColourIndex = 0;
    if (mColourIndex > 255)
        mColourIndex = 255;
    // A window position still at its initial (-1, -1), or off the top or left edge, draws nothing.
    if (mWindowPoint.x < 0 || mWindowPoint.y < 0)
        return;
    Rgb colour = ColourPalette::colour(mColourIndex);
    // Highlighted points take red 255 with green and blue from one counter shared by all points,
    // so each highlighted draw gets the next shade, wrapping 254, 255, then 0.
    if (mHighlighted) {
        const auto g = static_cast<std::uint8_t>(mHighlightCounter);
        colour = {255, g, g};
        mHighlightCounter = (mHighlightCounter + 1) % 256;
    }
    canvas.setPixel(truncateToInt(mWindowPoint.x), truncateToInt(mWindowPoint.y), colour);
}

} // namespace VorIRI
