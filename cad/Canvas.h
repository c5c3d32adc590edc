#pragma once
// The drawing surface that entities draw on. Angles are in degrees,
// measured clockwise on the y-down surface (0 along +x, 90 along +y).

#include "cad/CanvasMatrix.h"
#include "cad/ColourPalette.h"

#include <vector>

namespace VorIRI {

struct CanvasPoint {
    int x = 0;
    int y = 0;
    bool operator==(const CanvasPoint& o) const { return x == o.x && y == o.y; }
};

class Canvas {
public:
    virtual ~Canvas() = default;
    // An opaque solid pen.
    virtual void setPen(const Rgb& colour, double width) = 0;
    // The world transform applied to every following call until reset.
    virtual void setTransform(const CanvasMatrix& matrix) = 0;
    virtual void resetTransform() = 0;
    virtual void drawLine(int x1, int y1, int x2, int y2) = 0;
    // An open polyline through the points.
    virtual void drawLines(const std::vector<CanvasPoint>& points) = 0;
    // A closed outline through the points.
    virtual void drawPolygon(const std::vector<CanvasPoint>& points) = 0;
    // An elliptic arc inside the rectangle, from start sweeping sweep.
    virtual void drawArc(double x, double y, double width, double height, double start, double sweep) = 0;
    virtual void drawArcI(int x, int y, int width, int height, double start, double sweep) = 0;
    virtual void setPixel(int x, int y, const Rgb& colour) = 0;
    // The part of the surface where drawing can show, in the coordinates
    // the calls use (before any transform set here); false when the canvas
    // cannot tell, and then everything is drawn.
    virtual bool visibleArea(double& left, double& top, double& right, double& bottom) const
    {
        (void)left;
        (void)top;
        (void)right;
        (void)bottom;
        return false;
    }
};

} // namespace VorIRI
