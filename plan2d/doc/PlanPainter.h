#pragma once

#include "plan2d/OutlineSegment.h"
#include "plan2d/PlanGeometry.h"

#include <QRect>

#include <memory>
#include <vector>

class DeviceContext;
class I2DSceneDraw;
class QImage;

namespace VorIRI {
class View;
}

// Draws a plan document: the full redraw (the black ground with the DXF
// underlay, the walls and the openings) and everything drawn over it until
// the next one (previews, highlights, labels, dimensions, snap marks and
// guides), onto the document's picture or a given device context. It keeps
// the underlay's picture between redraws. The document hands it all drawing.
class PlanPainter
{
public:
    explicit PlanPainter(I2DSceneDraw& doc);
    ~PlanPainter();
    PlanPainter(const PlanPainter&) = delete;
    PlanPainter& operator=(const PlanPainter&) = delete;

    // Onto a device context.
    void fullRedraw(DeviceContext& dc);
    void drawForSaving(DeviceContext& dc);
    void drawWall(int wall, DeviceContext& dc) const;
    void drawOpenings(int wall, DeviceContext& dc) const;
    void drawOpeningSymbol(const std::vector<OutlineSegment>& unit, DeviceContext& dc, PlanPoint centre,
                           float dx, float dy, float along, float across, int side = 1) const;
    void drawDimensionOn(DeviceContext& dc, int side, PlanPoint a, PlanPoint b) const;
    void drawOpeningDimensionsOn(DeviceContext& dc, int wall, PlanPoint centre, float dx, float dy,
                                 float width) const;

    // Onto the document's picture (see I2DSceneDraw for each).
    void draw();
    void drawWallStep(PlanPoint start, PlanPoint end, float thickness);
    void drawLengthLabel(PlanPoint start, PlanPoint end);
    void highlightWall(int wall);
    void highlightWindow(int serial);
    void highlightDoor(int serial);
    void drawDimension(int side, PlanPoint a, PlanPoint b);
    void drawWallDimensions(int wall);
    void drawOpeningDimensions(int wall, PlanPoint centre, float dx, float dy, float width);
    void drawWallDimensionsAt(PlanPoint point, int end, int wall);
    void drawSnapMark(int kind, PlanPoint pixel);
    void drawGuides(int excludedCorner, PlanPoint pixel);

    // Drops the kept underlay picture (a new drawing may come to the same address).
    void forgetGround();

private:
    void drawSegment(DeviceContext& dc, const OutlineSegment& plan) const;
    bool sidesOf(int wall, OutlineSegment& sideA, OutlineSegment& sideB) const;
    // The black ground with the underlay drawn on it. The underlay is drawn
    // once per zoom, window size and set of shown layers into a picture
    // larger than the window by a margin on every side, the part the window
    // shows first and the rest as panning reaches it; panning only shifts
    // that picture (by the pan times the zoom, rounded to whole pixels, so an
    // edge may sit one pixel off a fresh drawing) until the window would leave it.
    void drawGround(DeviceContext& dc);

    // What the underlay's picture depends on, besides the pan.
    struct GroundKey
    {
        const VorIRI::View* view = nullptr;
        float zoom = 0.f;
        int width = 0;
        int height = 0;
        std::vector<bool> layersShown;
        bool operator==(const GroundKey& o) const;
    };

    I2DSceneDraw& doc_;
    // Redrawing a large underlay costs far more than the plan; the plan view
    // redraws on every mouse move, so the underlay's picture is kept.
    std::unique_ptr<QImage> ground_;
    GroundKey groundKey_;
    int groundPanX_ = 0;   // the underlay's pan the picture was drawn at
    int groundPanY_ = 0;
    int groundMargin_ = 0; // pixels of picture beyond each window edge
    QRect groundDrawn_;    // the part of the picture drawn so far
};
