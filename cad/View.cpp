/*
 * Loads a drawing and keeps the window mapping state: initView parses the file and derives the
 * starting scale and origin from its extents. Drawing goes through a cached list per layer,
 * rebuilt when the drawing or the shared change counter moves; plain lines are stored as model
 * ends and pen, other entities as pointers that re-project and draw themselves. When the canvas
 * reports its visible area and the mapping only scales and shifts, lines wholly outside the
 * matching model box are skipped. Panning and wheel zoom adjust origin and scale.
 */
#include "cad/View.h"

#include "cad/Block.h"
#include "cad/Dxf.h"
#include "cad/Entity.h"
#include "cad/Layer.h"
#include "cad/Line.h"
#include "cad/Log.h"

#include <algorithm>
#include <cmath>

namespace VorIRI {

View::View(const std::string& path) : mPath(path) {}

View::~View()
{
    // The view clears the static Entity pointer only if it still points at this view.
    mDxf.reset();
    mLog.reset();
    if (Entity::mView == this)
        Entity::mView = nullptr;
}

bool View::initView(int width, int height, double originX, double originY)
{
    // Everything from a previous load is dropped before the new parse, including the cached draw
    // list.
    mDxf.reset();
    mLog.reset();
    mHasActualScale = false;
    mDrawList.clear();
    mDrawListDxf = nullptr;
    mLog = std::make_unique<Log>("dxf.log");
    mWindowOrigin = Vector2(originX, originY);
    mWidth = width;
    mHeight = height;
    // Entities reach this view through the static pointer, set before parsing.
    Entity::mView = this;
    mDxf = std::make_unique<Dxf>();
    mScale = 1.0;
    if (!mDxf->parse(mPath, nullptr))
        return false;
    // Scale is model units per pixel of the larger side: extents spanning 2000 by 500 in an 800 by
    // 600 window give 2000 / 800 = 2.5.
    const Vector2 span = mDxf->getEXTMAX() - mDxf->getEXTMIN();
    const double extent = std::max(std::fabs(span.x), std::fabs(span.y));
    const double side = std::max(width, height);
    // A window of zero size divides by 1 instead.
    const double divisor = side > 0.00001 ? side : 1.0;
    mScale = extent / divisor;
    mWorldOrigin = mDxf->getEXTMIN();
    return true;
}

namespace {

// A plain line's pixels lie within a pixel of its ends; the margin also
// covers the difference between the mapping and its linear estimate.
constexpr double kCullMargin = 4.0;

} // namespace

bool View::outside(const DrawItem& item, const Box& box)
{
    // A bounding-box test only: a line whose box overlaps the shown box is drawn even if the
    // segment misses it.
    return std::max(item.start.x, item.end.x) < box.x0 || std::min(item.start.x, item.end.x) > box.x1 ||
           std::max(item.start.y, item.end.y) < box.y0 || std::min(item.start.y, item.end.y) > box.y1;
}

bool View::shownModelBox(const Canvas& canvas, Box& box)
{
    const auto& map = Entity::mWorldToWindowFun;
    double left, top, right, bottom;
    if (!map || !canvas.visibleArea(left, top, right, bottom))
        return false;
    // The map writes through its arguments, so copies are passed and returned.
    auto mapped = [&](double x, double y) {
        map(x, y);
        return Vector2(x, y);
    };
    // Only a mapping that scales and shifts each axis on its own, checked
    // far from the origin too, is turned back.
    const Vector2 o = mapped(0, 0), ux = mapped(1, 0), uy = mapped(0, 1);
    // ax and ay are pixels per model unit on each axis, negative when an axis is flipped.
    const double ax = ux.x - o.x, ay = uy.y - o.y;
    if (ux.y != o.y || uy.x != o.x || !std::isfinite(ax) || !std::isfinite(ay) || ax == 0 || ay == 0)
        return false;
    // Two distant points must match the linear estimate to a relative 1e-6, so a mapping with any
    // rotating or nonlinear part is refused.
    for (const Vector2& p : {Vector2(1.0e4, -1.0e4), Vector2(-3.0e3, 7.0e3)}) {
        const Vector2 m = mapped(p.x, p.y);
        if (!(std::fabs(m.x - (o.x + ax * p.x)) <= 1e-6 * (1 + std::fabs(m.x))) ||
            !(std::fabs(m.y - (o.y + ay * p.y)) <= 1e-6 * (1 + std::fabs(m.y))))
            return false;
    }
    // Inverts pixel = o + a * model for the margin-widened edges: o.x = 100, ax = 2 and left = 0
    // give (0 - 4 - 100) / 2 = -52.
    double x0 = (left - kCullMargin - o.x) / ax, x1 = (right + kCullMargin - o.x) / ax;
    double y0 = (top - kCullMargin - o.y) / ay, y1 = (bottom + kCullMargin - o.y) / ay;
    // A negative scale reverses the ends, so they are put back in order.
    if (x0 > x1)
        std::swap(x0, x1);
    if (y0 > y1)
        std::swap(y0, y1);
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
        return false;
    box = {x0, y0, x1, y1};
    return true;
}

void View::gatherDrawList()
{
    mDrawList.clear();
    for (Layer* layer : mDxf->getLayers()) {
        // One list per layer in layer order, even for empty layers, so draw can index lists by
        // layer.
        std::vector<DrawItem>& items = mDrawList.emplace_back();
        for (Block* block : layer->getBlocks())
            for (Entity* entity : block->getEntities()) {
                DrawItem item;
                const auto* line = dynamic_cast<const Line*>(entity);
                // Only plain lines are reduced to ends and pen; any other entity keeps its pointer
                // and draws itself.
                if (line && line->isPlain()) {
                    item.start = line->getStartPoint();
                    item.end = line->getEndPoint();
                    item.pen = line->drawColour();
                } else {
                    item.entity = entity;
                }
                items.push_back(item);
            }
    }
    mDrawListDxf = mDxf.get();
    // Notes which drawing and change count the list reflects.
    mDrawListChanges = Entity::mChanges;
}

void View::draw(Canvas& canvas)
{
    if (!mDxf)
        return;
    // Rebuilt when the drawing changed, an entity change was counted, or the layer count no longer
    // matches.
    if (mDrawListDxf != mDxf.get() || mDrawListChanges != Entity::mChanges ||
        mDrawList.size() != mDxf->getLayers().size())
        gatherDrawList();
    // Each entity is re-projected and drawn in one pass. A plain line is
    // mapped and drawn here as Line::adjustPosition and Line::draw would
    // (its own window geometry is left as it was); one wholly beside the
    // part of the canvas that shows is passed over.
    const auto& map = Entity::mWorldToWindowFun;
    Box shown;
    // Without a usable box nothing is culled.
    const bool cull = shownModelBox(canvas, shown);
    const std::vector<Layer*>& layers = mDxf->getLayers();
    for (std::size_t l = 0; l < layers.size(); ++l) {
        if (!layers[l]->isVisible())
            continue;
        for (const DrawItem& item : mDrawList[l]) {
            if (!item.entity) {
                if (cull && outside(item, shown))
                    continue;
                Vector2 a = item.start, b = item.end;
                // Without a mapping the model ends are used as pixels directly.
                if (map) {
                    map(a.x, a.y);
                    map(b.x, b.y);
                }
                // Consecutive lines of one colour repeat the same pen, which a canvas may skip
                // setting again.
                canvas.setPen(item.pen, 1.0);
                canvas.drawLine(truncateToInt(a.x), truncateToInt(a.y), truncateToInt(b.x), truncateToInt(b.y));
                continue;
            }
            // The override scale is pushed to each other entity before it re-projects.
            if (mHasActualScale)
                item.entity->setActualScale(mActualScale);
            item.entity->adjustPosition(0, 0);
            item.entity->draw(canvas);
        }
    }
}

void View::show(bool visible)
{
    if (!mDxf)
        return;
    for (Layer* layer : mDxf->getLayers())
        layer->show(visible);
}

const std::vector<Layer*>& View::getLayers() const
{
    // Before a drawing is loaded a static empty list is returned, so callers can always iterate.
    static const std::vector<Layer*> none;
    return mDxf ? mDxf->getLayers() : none;
}

void View::setActualScale(double scale)
{
    if (!mDxf)
        return;
    mHasActualScale = true;
    mActualScale = scale;
}

void View::move(int dx, int dy)
{
    // The origin moves against the drag; y is added because window y is flipped against model y,
    // as in wheelScale's mHeight - y.
    mWorldOrigin.x -= dx * mScale;
    mWorldOrigin.y += dy * mScale;
}

void View::wheelScale(int delta, int x, int y)
{
    mAnchorPixelX = x;
    // Window y is flipped to count up from the bottom, like model y.
    mAnchorPixelY = mHeight - y;
    mAnchored = true;
    // The model point under the cursor, held so refreshWorldToWindowOrg can keep it under the same
    // pixel after the scale changes.
    mAnchorWorld = Vector2(x * mScale + mWorldOrigin.x, (mHeight - y) * mScale + mWorldOrigin.y);
    mScale += delta / 100;
    // The scale never goes below 0.00001.
    if (mScale < 0.00001)
        mScale = 0.00001;
}

void View::refreshWorldToWindowOrg()
{
    // origin = anchor - pixel * scale: anchor 500, pixel 100 and scale 2 give an origin of 300.
    mWorldOrigin = Vector2(mAnchorWorld.x - mAnchorPixelX * mScale, mAnchorWorld.y - mAnchorPixelY * mScale);
}

} // namespace VorIRI
