/*
 * Implements the plan document. It holds the plan model with its undo history and dirty flag, a
 * view transform whose client size is refreshed from the borrowed picture, and an optional DXF
 * underlay that maps through a process-wide function installed on the reader's entities. Almost
 * every drawing call is forwarded to the painter, and paint wraps a drawing callback in a device
 * context on the picture and then tells the view the picture changed. History steps and file loads
 * set the dirty flag, and only a successful outline rebuild clears it, so planForHouse hands out a
 * copy only after a change. Loading an underlay removes the old one, installs the mapping, reads
 * the drawing, fits the zoom and then sets the drawing's scale.
 */
#include "plan2d/doc/I2DSceneDraw.h"

#include "cad/Dxf.h"
#include "cad/Entity.h"
#include "cad/LineRaster.h"
#include "cad/View.h"
#include "plan2d/OpeningSymbol.h"
#include "plan2d/PlanFile.h"
#include "plan2d/WallMerger.h"
#include "plan2d/WallOutline.h"
#include "platform/win_gui/ClientPicture.h"
#include "platform/win_gui/DeviceContext.h"
#include "platform/win/MessageBox.h"

#include <QImage>

#include <cmath>
#include <utility>

I2DSceneDraw::I2DSceneDraw()
    : windowTemplate_(OpeningSymbol::windowTemplate()),
      doorTemplate_(OpeningSymbol::doorTemplate())
{
}

I2DSceneDraw::~I2DSceneDraw()
{
    // The reader keeps one mapping for the process; ours must not outlive us.
    if (underlay_)
        VorIRI::Entity::setWorldTowindowFun({});
}

void I2DSceneDraw::installCadMapping()
{
    // The lambda captures this, so the installed mapping is only good while this document lives.
    VorIRI::Entity::setWorldTowindowFun([this](double& x, double& y) { cadWorldToWindow(x, y); });
}

void I2DSceneDraw::setWindow(ClientPicture* picture)
{
    picture_ = picture;
    // The picture's size becomes the client size at once, so transform conversions made before the
    // first paint already use it.
    syncClientSize();
}

void I2DSceneDraw::syncClientSize() const
{
    // Without a picture the last known client size is kept.
    if (!picture_)
        return;
    transform_.clientWidth = picture_->width();
    transform_.clientHeight = picture_->height();
}

void I2DSceneDraw::setZoom(float zoom)
{
    transform_.zoom = zoom;
    // The underlay's scale follows the plan zoom (kUnitsPerMetre times zoom), so the drawing
    // scales together with the walls.
    if (underlay_)
        underlay_->setActualScale(kUnitsPerMetre * zoom);
}

void I2DSceneDraw::setPan(int x, int y)
{
    transform_.panX = x;
    transform_.panY = y;
}

void I2DSceneDraw::setUnderlayPan(int x, int y)
{
    underlayPanX_ = x;
    underlayPanY_ = y;
}

void I2DSceneDraw::pushUndo()
{
    dirty_ = true;
    // Callers push before they edit, so the snapshot is the plan as it was before the change.
    history_.push(plan_);
}

bool I2DSceneDraw::undo()
{
    // When there is no step this returns false and leaves the dirty flag as it was.
    if (!history_.undo(plan_))
        return false;
    dirty_ = true;
    return true;
}

bool I2DSceneDraw::redo()
{
    if (!history_.redo(plan_))
        return false;
    dirty_ = true;
    return true;
}

void I2DSceneDraw::rebuildWallOutlines()
{
    // Only a successful rebuild clears dirty, so a failed one leaves the plan marked changed for
    // the next house build.
    if (::rebuildWallOutlines(plan_))
        dirty_ = false;
}

bool I2DSceneDraw::planForHouse(PlanModel& copy)
{
    // For a clean plan the copy is left untouched, so the caller keeps its previous build.
    if (!dirty_)
        return false;
    rebuildWallOutlines();
    copy = plan_;
    return true;
}

bool I2DSceneDraw::savePlanFile(const std::string& path) const
{
    return ::savePlanFile(plan_, path);
}

bool I2DSceneDraw::loadPlanFile(const std::string& path)
{
    // Dirty is set before reading, so even a failed load marks the plan changed.
    dirty_ = true;
    return ::loadPlanFile(plan_, path);
}

bool I2DSceneDraw::loadCadUnderlay(const std::string& path)
{
    // The old underlay goes first, so a failed read leaves no underlay at all.
    removeCadUnderlay();
    syncClientSize();
    // The underlay pan starts equal to the plan pan, so cadWorldToWindow's subtraction matches the
    // plan's offset at load time.
    underlayPanX_ = transform_.panX;
    underlayPanY_ = transform_.panY;
    auto view = std::make_unique<VorIRI::View>(path);
    // The mapping is installed ahead of initView, so from here on the reader's entities map
    // through this document.
    installCadMapping();
    // The drawing's centre goes onto the plan point in the middle of the
    // window (that point stays put when the plan zooms), so the drawing is
    // in view whatever the pan.
    const double middleX = transform_.panX + transform_.centreX();
    const double middleY = transform_.panY + transform_.centreY();
    // The middle point is passed in metres, since the drawing's coordinates are metres times the
    // unit factor.
    if (!view->initView(100, 100, middleX / kUnitsPerMetre, middleY / kUnitsPerMetre)) {
        win::messageBox("DXF文件读取失败：" + path, "提示");
        return false;
    }
    // Only a drawing that initialised successfully becomes the underlay.
    underlay_ = std::move(view);
    // The zoom is fitted first, so the scale set next uses the fitted zoom.
    fitUnderlayZoom();
    underlay_->setActualScale(kUnitsPerMetre * transform_.zoom);
    return true;
}

void I2DSceneDraw::fitUnderlayZoom()
{
    // Zoom out in the wheel's steps, down to its smallest zoom, until the
    // drawing's extents fit the window.
    const VorIRI::Dxf* dxf = underlay_ ? underlay_->getDxf() : nullptr;
    // With no drawing or a zero-sized window there is nothing to fit, and the zoom stays as it is.
    if (!dxf || transform_.clientWidth <= 0 || transform_.clientHeight <= 0)
        return;
    // Drawing units to plan units: the drawing's unit factor gives metres, and kUnitsPerMetre
    // turns metres into plan units.
    const double metres = kUnitsPerMetre * dxf->getUnitFactor();
    const double width = std::fabs(dxf->getEXTMAX().x - dxf->getEXTMIN().x) * metres;
    const double height = std::fabs(dxf->getEXTMAX().y - dxf->getEXTMIN().y) * metres;
    // Extents that come out as infinity or NaN leave the zoom unchanged.
    if (!std::isfinite(width) || !std::isfinite(height))
        return;
    float zoom = transform_.zoom;
    // Example: zoom 1, width 2000 units, client width 800 gives 0.8, 0.64, 0.512, 0.4096 and then
    // 0.32768 (655 pixels), which fits. A zoom below 0.375 is never reduced.
    while ((width * zoom > transform_.clientWidth || height * zoom > transform_.clientHeight) &&
           zoom * 0.8f >= 0.3f)
        zoom *= 0.8f;
    transform_.zoom = zoom;
}

void I2DSceneDraw::removeCadUnderlay()
{
    underlay_.reset();
    // The painter drops its cached ground, so the next redraw does not paint the old drawing.
    painter_.forgetGround();
}

void I2DSceneDraw::cadWorldToWindow(double& x, double& y) const
{
    const double cx = transform_.centreX(), cy = transform_.centreY();
    // The point is turned into plan units, the underlay pan is taken off, and the result is scaled
    // about the window centre. Example: centre 400, pan 0, zoom 2, a point at 300 plan units maps
    // to 400 + (300 - 400) * 2 = 200, plus groundShift_.
    x = cx + (x * kUnitsPerMetre - underlayPanX_ - cx) * transform_.zoom + groundShift_;
    y = cy + (y * kUnitsPerMetre - underlayPanY_ - cy) * transform_.zoom + groundShift_;
}

void I2DSceneDraw::paint(const std::function<void(DeviceContext&)>& drawing)
{
    if (!picture_)
        return;
    syncClientSize();
    {
        DeviceContext dc(picture_->image());
        // A redraw's thousands of plan lines, pixel for pixel the painter's.
        dc.setLineWriter(&VorIRI::LineRaster::drawLines);
        drawing(dc);
    } // the painter ends before the view shows the picture
    picture_->changed();
}

void I2DSceneDraw::draw()
{
    painter_.draw();
}

void I2DSceneDraw::drawForSaving(DeviceContext& dc)
{
    // Saving can happen without a paint, so the client size is refreshed here first.
    syncClientSize();
    painter_.drawForSaving(dc);
}

void I2DSceneDraw::drawWall(int wall, DeviceContext& dc) const
{
    painter_.drawWall(wall, dc);
}

void I2DSceneDraw::drawOpenings(int wall, DeviceContext& dc) const
{
    painter_.drawOpenings(wall, dc);
}

void I2DSceneDraw::drawOpeningSymbol(const std::vector<OutlineSegment>& unit, DeviceContext& dc,
                                     PlanPoint centre, float dx, float dy, float along, float across,
                                     int side) const
{
    painter_.drawOpeningSymbol(unit, dc, centre, dx, dy, along, across, side);
}

void I2DSceneDraw::drawWallStep(PlanPoint start, PlanPoint end, float thickness, bool commit)
{
    // The preview is drawn even when committing.
    painter_.drawWallStep(start, end, thickness);
    if (!commit)
        return;
    // The default height is in metres and is converted to plan units. A negative result means no
    // wall was added, so nothing is merged.
    const int wall = plan_.addWallBetween(start, end, thickness, defaultWallHeight * kUnitsPerMetre);
    if (wall >= 0)
        WallMerger().mergeWall(wall, plan_);
}

void I2DSceneDraw::drawLengthLabel(PlanPoint start, PlanPoint end)
{
    painter_.drawLengthLabel(start, end);
}

void I2DSceneDraw::highlightWall(int wall)
{
    painter_.highlightWall(wall);
}

void I2DSceneDraw::highlightWindow(int serial)
{
    painter_.highlightWindow(serial);
}

void I2DSceneDraw::highlightDoor(int serial)
{
    painter_.highlightDoor(serial);
}

void I2DSceneDraw::drawDimension(int side, PlanPoint a, PlanPoint b)
{
    painter_.drawDimension(side, a, b);
}

void I2DSceneDraw::drawWallDimensions(int wall)
{
    painter_.drawWallDimensions(wall);
}

void I2DSceneDraw::drawOpeningDimensions(int wall, PlanPoint centre, float dx, float dy, float width)
{
    painter_.drawOpeningDimensions(wall, centre, dx, dy, width);
}

void I2DSceneDraw::drawWallDimensionsAt(PlanPoint point, int end, int wall)
{
    painter_.drawWallDimensionsAt(point, end, wall);
}

void I2DSceneDraw::drawSnapMark(int kind, PlanPoint pixel)
{
    painter_.drawSnapMark(kind, pixel);
}

void I2DSceneDraw::drawGuides(int excludedCorner, PlanPoint pixel)
{
    painter_.drawGuides(excludedCorner, pixel);
}
