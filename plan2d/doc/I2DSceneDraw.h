#pragma once

#include "plan2d/OutlineSegment.h"
#include "plan2d/PlanHistory.h"
#include "plan2d/PlanHitTest.h"
#include "plan2d/PlanModel.h"
#include "plan2d/PlanTransform.h"
#include "plan2d/WallDrag.h"
#include "plan2d/doc/PlanPainter.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class ClientPicture;
class DeviceContext;
struct DcColour;

namespace VorIRI {
class View;
}

// Pen colour as red, green and blue.
struct PlanPenColour
{
    int r = 0;
    int g = 0;
    int b = 0;
};

// The plan document: the plan model with its view transform, undo and redo,
// dirty flag, opening symbols, default sizes and snap distances, the DXF
// underlay and the picture it draws into. Drawing goes onto the view's
// persistent client picture: a full redraw clears it to black and paints the
// underlay, the walls and the openings; previews, highlights, labels and snap
// marks are drawn over it until the next full redraw, all by its painter
// (PlanPainter). Nothing is drawn before a picture is set. Windows and doors
// are named by their record's serial, never by a pointer: undo, redo, a merge
// or a file read replace the records, and a serial that no longer names one
// finds nothing. Whoever holds a
// selection of openings drops it whenever the walls are replaced.
class I2DSceneDraw
{
public:
    static constexpr float kUnitsPerMetre = PlanModel::kUnitsPerMetre;

    I2DSceneDraw();
    ~I2DSceneDraw();
    I2DSceneDraw(const I2DSceneDraw&) = delete;
    I2DSceneDraw& operator=(const I2DSceneDraw&) = delete;

    PlanModel& plan() { return plan_; }
    const PlanModel& plan() const { return plan_; }

    // The view's picture (borrowed); its size is the client area.
    void setWindow(ClientPicture* picture);
    ClientPicture* window() const { return picture_; }

    // The view transform, its client size taken from the picture.
    const PlanTransform& transform() const
    {
        syncClientSize();
        return transform_;
    }
    float zoom() const { return transform_.zoom; }
    // Sets the zoom and hands the underlay its scale.
    void setZoom(float zoom);
    int panX() const { return transform_.panX; }
    int panY() const { return transform_.panY; }
    void setPan(int x, int y);
    int underlayPanX() const { return underlayPanX_; }
    int underlayPanY() const { return underlayPanY_; }
    void setUnderlayPan(int x, int y);
    PlanPoint worldToWindow(PlanPoint p) const { return transform().worldToWindow(p); }
    PlanPoint windowToWorld(PlanPoint p) const { return transform().windowToWorld(p); }

    // History and the dirty flag.
    void pushUndo();
    // Both leave the redrawing to the caller; false when there was no step.
    bool undo();
    bool redo();
    const PlanHistory& history() const { return history_; }
    bool dirty() const { return dirty_; }
    void setDirty(bool dirty) { dirty_ = dirty; }

    // Recomputes every wall's outline; clears dirty when the plan has walls.
    void rebuildWallOutlines();
    // The copy for house construction, every outline rebuilt first; false,
    // with nothing done, when the plan has not changed since the last build.
    bool planForHouse(PlanModel& copy);
    // Plan text file. Loading marks the plan changed and replaces it only
    // when the whole file read.
    bool savePlanFile(const std::string& path) const;
    bool loadPlanFile(const std::string& path);

    // Defaults, snap distances and pens, as the commands and dialogs edit them.
    PlanSnapDistances& snapDistances() { return reach_; }
    float defaultWallHeight = 2.8f;   // metres
    float defaultWindowHeight = 1.2f; // metres
    float defaultSill = 0.8f;         // metres
    float defaultDoorHeight = 2.1f;   // metres
    float defaultWindowWidth = 1.0f;  // metres
    float defaultDoorWidth = 0.9f;    // metres
    PlanPenColour wallPen{255, 255, 255};
    PlanPenColour openingPen{0, 0, 255};
    const std::vector<OutlineSegment>& windowTemplate() const { return windowTemplate_; }
    const std::vector<OutlineSegment>& doorTemplate() const { return doorTemplate_; }

    // DXF underlay. Loading replaces the underlay and shows the drawing
    // centred in the window, zoomed out (in the wheel's steps) until it fits;
    // a drawing that cannot be read leaves none, shows a message and gives false.
    bool loadCadUnderlay(const std::string& path);
    void removeCadUnderlay();
    VorIRI::View* underlay() const { return underlay_.get(); }
    // Drawing metres to window pixels through the underlay's pan.
    void cadWorldToWindow(double& x, double& y) const;

    // Drawing.
    void draw();
    // The plan as the view saves it: the black ground with the underlay, every
    // wall's outline with the wall pen and the openings in cyan.
    void drawForSaving(DeviceContext& dc);
    void drawWall(int wall, DeviceContext& dc) const;
    void drawOpenings(int wall, DeviceContext& dc) const;
    void drawOpeningSymbol(const std::vector<OutlineSegment>& unit, DeviceContext& dc,
                           PlanPoint centre, float dx, float dy, float along, float across,
                           int side = 1) const;
    // The wall being drawn from `start` to `end` (plan units); with commit
    // the wall is added and merged into the plan.
    void drawWallStep(PlanPoint start, PlanPoint end, float thickness, bool commit);
    // Length and angle of the segment (plan units) next to its end.
    void drawLengthLabel(PlanPoint start, PlanPoint end);
    void highlightWall(int wall);
    void highlightWindow(int serial);
    void highlightDoor(int serial);
    // side 0 puts the dimension on the other side of AB; A and B in plan units.
    void drawDimension(int side, PlanPoint a, PlanPoint b);
    void drawWallDimensions(int wall);
    void drawOpeningDimensions(int wall, PlanPoint centre, float dx, float dy, float width);
    // end 0 measures from the sides' corner-1 ends, else from their corner-2 ends.
    void drawWallDimensionsAt(PlanPoint point, int end, int wall);
    // kind 1 corner, 2 wall, 3 axis snap; point in pixels.
    void drawSnapMark(int kind, PlanPoint pixel);
    void drawGuides(int excludedCorner, PlanPoint pixel);

    // Hit tests and snaps (pixels in, pixels out).
    PlanHitTest hits() { return PlanHitTest(plan_, transform(), reach_); }

    // Placing and dragging openings, points in pixels.
    bool placeWindow(PlanPoint pixel, bool commit);
    bool placeDoor(PlanPoint pixel, bool commit);
    bool dragWindow(int serial, PlanPoint pixel);
    bool dragDoor(int serial, PlanPoint pixel);
    // Whole-wall and wall-end drags, points in pixels.
    void dragWall(int wall, PlanPoint pixel, WallDragCache& cache);
    int moveWallEnd(int wall, int corner, PlanPoint pixel);
    void mergeAfterEdit(const std::vector<int>& walls);

private:
    friend class PlanPainter;

    // Makes this document's mapping the reader's one (installed on every load
    // and before every draw, so several documents can coexist).
    void installCadMapping();
    void syncClientSize() const;
    // Draws onto the picture and lets the view show it; nothing before there
    // is a picture.
    void paint(const std::function<void(DeviceContext&)>& drawing);
    // Full redraw, then an opening's symbol with the pen and its dimensions.
    void showOpeningPreview(const DcColour& pen, const std::vector<OutlineSegment>& unit, int wall,
                            PlanPoint at, PlanPoint direction, float along, float across, int side,
                            float width);
    // After a drawing is loaded: the zoom at which its extents fit the window.
    void fitUnderlayZoom();

    PlanModel plan_;
    PlanHistory history_;
    mutable PlanTransform transform_; // client size follows the picture
    int underlayPanX_ = 0;
    int underlayPanY_ = 0;
    std::vector<OutlineSegment> windowTemplate_;
    std::vector<OutlineSegment> doorTemplate_;
    PlanSnapDistances reach_;
    bool dirty_ = false;
    std::unique_ptr<VorIRI::View> underlay_;
    ClientPicture* picture_ = nullptr;
    // Added to window pixels while the painter draws the underlay into its
    // picture, which reaches beyond the window by a margin.
    double groundShift_ = 0;
    PlanPainter painter_{*this};
};
