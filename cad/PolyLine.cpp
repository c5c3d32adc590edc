/*
 * Builds a polyline from model-converted vertices, re-projects them to window points on each
 * adjustPosition and draws them as an open polyline or a closed polygon. Inside an INSERT the
 * model points are drawn instead, scaled by the factors beginInsert supplies, and the canvas
 * transform is reset afterwards. Every draw sets a pen built from a counter shared by all
 * polylines, which advances only when a highlighted one is drawn.
 */
#include "cad/PolyLine.h"

namespace VorIRI {

int PolyLine::mHighlightCounter = 0;

PolyLine::PolyLine(const std::string& name, int type, Block* block, const std::vector<TransParam>& stack)
    : Entity(name, type, block, stack)
{
    negateDeeperInsertY();
}

Vector2 PolyLine::getPoint(const Vector3& point) const { return toModel(point.x, point.y); }

// Vertices are stored already converted to model coordinates from x and y; z is dropped.
void PolyLine::addPoint(const Vector3& point) { mPoints.push_back(getPoint(point)); }

void PolyLine::adjustPosition(int, int)
{
    adjustInsertPoint();
    mWindowPoints.clear();
    // A closed polyline with fewer than two points keeps no window points, so draw stops early.
    if (isClosed() && mPoints.size() < 2)
        return;
    mWindowPoints.reserve(mPoints.size());
    for (const Vector2& p : mPoints)
        mWindowPoints.push_back(convertToWindow(p));
}

void PolyLine::adjustPosition(int i, int height, double originX, double originY, double scale)
{
    const Vector2 origin(originX, originY);
    mWindowPoints.clear();
    for (const Vector2& p : mPoints)
        mWindowPoints.push_back(convertToWindow(i, height, p, origin, scale));
    adjustInsertPoint(height, origin, scale);
}

void PolyLine::draw(Canvas& canvas)
{
    // An index outside 0 to 255 is replaced by 5.
    if (mColourIndex < 0 || mColourIndex > 255)
        mColourIndex = 5;
    // Counter g gives red 255, green g and blue 255 - g; g = 0 gives (255, 0, 255).
    const auto g = static_cast<std::uint8_t>(mHighlightCounter);
    canvas.setPen(penColour({255, g, static_cast<std::uint8_t>(255 - g)}), 1.0);
    if (mHighlighted)
        mHighlightCounter = (mHighlightCounter + 1) % 256;

    std::vector<CanvasPoint> points;
    double kx = 1.0, ky = 1.0;
    // Outside an INSERT the cached window points are used; fewer than two leave nothing to
    // connect.
    if (!inInsert()) {
        if (mWindowPoints.size() < 2)
            return;
        points.reserve(mWindowPoints.size());
        for (const Vector2& p : mWindowPoints)
            points.push_back({truncateToInt(p.x), truncateToInt(p.y)});
    } else {
        // Inside an INSERT the model points are scaled by kx and ky from beginInsert; drawing
        // stops if it returns false.
        if (mPoints.size() < 2 || !beginInsert(canvas, kx, ky))
            return;
        points.reserve(mPoints.size());
        for (const Vector2& p : mPoints)
            points.push_back({truncateToInt(kx * p.x), truncateToInt(ky * p.y)});
    }
    if (isClosed())
        canvas.drawPolygon(points);
    else
        canvas.drawLines(points);
    // Clears the world transform after an INSERT draw so the next entity does not inherit it.
    if (inInsert())
        canvas.resetTransform();
}

} // namespace VorIRI
