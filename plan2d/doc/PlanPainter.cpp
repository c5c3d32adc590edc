/*
 * Renders the plan through the document's transform. fullRedraw lays down the ground from
 * drawGround, then every wall outline in the wall pen, then every wall's windows and doors in the
 * opening pen. draw, drawWallStep and highlightWall start with a full redraw. The other overlays
 * paint on top of what is already in the picture. drawGround keeps a picture of the underlay
 * larger than the window, keyed by view, zoom, window size and shown layers. It draws only the
 * strips that panning uncovers, then copies out the window's part.
 */
#include "plan2d/doc/PlanPainter.h"

#include "plan2d/doc/I2DSceneDraw.h"

#include "cad/Layer.h"
#include "cad/QPainterCanvas.h"
#include "cad/View.h"
#include "plan2d/OpeningSymbol.h"
#include "plan2d/WallOutline.h"
#include "plan2d/PlanAnnotation.h"
#include "platform/win_gui/ClientPicture.h"
#include "platform/win_gui/DeviceContext.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>

#include <sys/mman.h>

namespace {

constexpr DcColour kRed{255, 0, 0};
constexpr DcColour kGreen{0, 255, 0};
constexpr DcColour kBlue{0, 0, 255};
constexpr DcColour kGrey{125, 125, 125};
constexpr DcColour kBlack{0, 0, 0};

DcColour colourOf(const PlanPenColour& c) { return {c.r, c.g, c.b}; }

PlanPoint positionOf(const PlanCorner& c) { return {c.x, c.y}; }

// Window pixels are the transformed point truncated to integers.
int pixel(float v) { return static_cast<int>(v); }

// The underlay's picture is several times the window's size and its lines
// are stepped through it row by row, each row pages apart: on large pages,
// where the system has them, a frame does not wait on a page lookup per
// pixel. Only how the memory is held changes.
void preferLargePages(QImage& image)
{
#ifdef MADV_HUGEPAGE
    // The start is rounded up to the next 2 MiB boundary and the length down to whole large pages.
    // For example, a picture from 0x100000 to 0x700000 advises 0x400000 bytes from 0x200000. A
    // picture that holds no whole aligned large page is left as it is.
    const std::uintptr_t large = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(image.bits());
    const std::uintptr_t end = start + static_cast<std::uintptr_t>(image.sizeInBytes());
    const std::uintptr_t first = (start + large - 1) & ~(large - 1);
    if (end >= first + large)
        madvise(reinterpret_cast<void*>(first), (end - first) & ~(large - 1), MADV_HUGEPAGE);
#else
    (void)image;
#endif
}

} // namespace

PlanPainter::PlanPainter(I2DSceneDraw& doc) : doc_(doc) {}

PlanPainter::~PlanPainter() = default;

void PlanPainter::forgetGround()
{
    // With no picture and an empty drawn part, the next drawGround builds everything again.
    ground_.reset();
    groundDrawn_ = QRect();
}

void PlanPainter::drawSegment(DeviceContext& dc, const OutlineSegment& s) const
{
    const PlanPoint a = doc_.transform_.worldToWindow({s.x1, s.y1});
    const PlanPoint b = doc_.transform_.worldToWindow({s.x2, s.y2});
    dc.drawLine(pixel(a.x), pixel(a.y), pixel(b.x), pixel(b.y));
}

bool PlanPainter::GroundKey::operator==(const GroundKey& o) const
{
    return view == o.view && zoom == o.zoom && width == o.width && height == o.height &&
           layersShown == o.layersShown;
}

void PlanPainter::drawGround(DeviceContext& dc)
{
    // With no underlay the ground is plain black, and the kept picture is released.
    if (!doc_.underlay_) {
        ground_.reset();
        dc.fill(kBlack);
        return;
    }
    // layersShown holds one flag per layer, in layer order, so showing or hiding any layer changes
    // the key and forces a rebuild.
    GroundKey key{doc_.underlay_.get(), doc_.transform_.zoom, dc.width(), dc.height(), {}};
    for (const VorIRI::Layer* layer : doc_.underlay_->getLayers())
        key.layersShown.push_back(layer->isVisible());
    // Where the window lies in the picture: a pan of one plan unit moves the
    // drawing by the zoom in pixels.
    auto offset = [&](int drawnAt, int now) {
        // Example: margin 400, picture drawn at pan 10, pan now 15, zoom 2 gives 400 - lround(-10)
        // = 410, so the copy starts 10 pixels further right in the picture.
        return groundMargin_ -
               static_cast<int>(std::lround((drawnAt - now) * static_cast<double>(doc_.transform_.zoom)));
    };
    int ox = offset(groundPanX_, doc_.underlayPanX_);
    int oy = offset(groundPanY_, doc_.underlayPanY_);
    // The kept picture is used only when the whole window rectangle at (ox, oy) lies inside it.
    // Otherwise it is rebuilt centred on the current pan.
    const bool inside = ground_ && ox >= 0 && oy >= 0 && ox + key.width <= ground_->width() &&
                        oy + key.height <= ground_->height();
    if (!inside || !(key == groundKey_)) {
        // Example: an 800x600 window gives a margin of 400 and a 1600x1400 picture, with the
        // window at (400, 400).
        groundMargin_ = std::max(key.width, key.height) / 2;
        const QSize size(key.width + 2 * groundMargin_, key.height + 2 * groundMargin_);
        // A picture of the same size is drawn over part by part: a fresh one
        // of this size costs its pages on every zoom step.
        if (!ground_ || ground_->size() != size || ground_->format() != dc.picture().format())
        {
            ground_ = std::make_unique<QImage>(size, dc.picture().format());
            preferLargePages(*ground_);
        }
        // A new key or a re-centring makes every pixel already drawn stale.
        groundDrawn_ = QRect();
        groundKey_ = std::move(key);
        groundPanX_ = doc_.underlayPanX_;
        groundPanY_ = doc_.underlayPanY_;
        ox = oy = groundMargin_;
    }
    // Only the part of the picture the window shows is drawn; as the window
    // pans beyond it, the drawn part grows by a stretch of half the margin
    // at once. A part drawn again gets the very pixels it had.
    const QRect window(ox, oy, dc.width(), dc.height());
    if (!groundDrawn_.contains(window)) {
        QRect part = window;
        if (!groundDrawn_.isEmpty()) {
            const int g = groundMargin_ / 2;
            QRect reach = window;
            if (window.left() < groundDrawn_.left())
                reach.setLeft(window.left() - g);
            if (window.right() > groundDrawn_.right())
                reach.setRight(window.right() + g);
            if (window.top() < groundDrawn_.top())
                reach.setTop(window.top() - g);
            if (window.bottom() > groundDrawn_.bottom())
                reach.setBottom(window.bottom() + g);
            // Example: drawn x 400..1199, margin 400, window now x 450..1249. The right side
            // reaches 1249 + 200 = 1449, so grown is x 400..1449 and part becomes the columns
            // 1200..1449.
            const QRect grown = (groundDrawn_ | reach) & ground_->rect();
            // The rows or columns the drawn part lacks, as one rectangle.
            part = grown;
            // Only growth on one side of one axis narrows part to the new strip. Growth on both
            // sides or on both axes leaves part as the whole grown rectangle, which redraws pixels
            // already there.
            if (grown.left() == groundDrawn_.left() && grown.right() == groundDrawn_.right()) {
                if (grown.top() == groundDrawn_.top())
                    part.setTop(groundDrawn_.bottom() + 1);
                else if (grown.bottom() == groundDrawn_.bottom())
                    part.setBottom(groundDrawn_.top() - 1);
            } else if (grown.top() == groundDrawn_.top() && grown.bottom() == groundDrawn_.bottom()) {
                if (grown.left() == groundDrawn_.left())
                    part.setLeft(groundDrawn_.right() + 1);
                else if (grown.right() == groundDrawn_.right())
                    part.setRight(groundDrawn_.left() - 1);
            }
            groundDrawn_ = grown;
        } else {
            groundDrawn_ = window;
        }
        // The clip and the black fill limit this drawing to part, so the rest of the picture keeps
        // its pixels.
        DeviceContext ground(*ground_);
        QPainter& g = ground.painter();
        g.setClipRect(part);
        g.fillRect(part, QColor(0, 0, 0));
        // Drawn at the pan the picture belongs to.
        doc_.installCadMapping();
        // groundShift_ and the picture's own pan are set only while the underlay draws into the
        // picture. They are restored afterwards, so the live pan and shift are unchanged for the
        // rest of the frame.
        doc_.groundShift_ = groundMargin_;
        const int panX = doc_.underlayPanX_, panY = doc_.underlayPanY_;
        doc_.underlayPanX_ = groundPanX_;
        doc_.underlayPanY_ = groundPanY_;
        {
            VorIRI::QPainterCanvas canvas(g);
            doc_.underlay_->draw(canvas);
        }
        doc_.underlayPanX_ = panX;
        doc_.underlayPanY_ = panY;
        doc_.groundShift_ = 0;
    }
    QPainter& p = dc.painter();
    p.save();
    // Source composition copies the picture's pixels as they are, instead of blending them over
    // what the window held.
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, *ground_, ox, oy, dc.width(), dc.height());
    p.restore();
}

void PlanPainter::fullRedraw(DeviceContext& dc)
{
    // All walls are drawn before any opening, so every opening symbol lies over the wall outlines,
    // a neighbour's included.
    drawGround(dc);
    dc.selectPen(colourOf(doc_.wallPen));
    for (const auto& entry : doc_.plan_.walls())
        drawWall(entry.first, dc);
    dc.selectPen(colourOf(doc_.openingPen));
    for (const auto& entry : doc_.plan_.walls())
        drawOpenings(entry.first, dc);
}

void PlanPainter::drawForSaving(DeviceContext& dc)
{
    drawGround(dc);
    dc.selectPen(colourOf(doc_.wallPen));
    for (const auto& entry : doc_.plan_.walls())
        drawWall(entry.first, dc);
    // Differs from fullRedraw only in this fixed opening colour, which replaces the document's
    // opening pen.
    dc.selectPen(DcColour{0, 255, 255});
    for (const auto& entry : doc_.plan_.walls())
        drawOpenings(entry.first, dc);
}

void PlanPainter::draw()
{
    doc_.paint([&](DeviceContext& dc) {
        fullRedraw(dc);
    });
}

void PlanPainter::drawWall(int wall, DeviceContext& dc) const
{
    std::vector<OutlineSegment> outline;
    computeWallOutline(doc_.plan_, wall, outline);
    for (const OutlineSegment& s : outline)
        drawSegment(dc, s);
}

void PlanPainter::drawOpenings(int wall, DeviceContext& dc) const
{
    const PlanWall* w = doc_.plan_.findWall(wall);
    if (!w)
        return;
    const float z = doc_.transform_.zoom;
    // The centre is transformed and the sizes are scaled by the zoom into pixels, while the
    // direction is passed as it is. Windows use their depth across the wall and the default side;
    // doors use width2 and their side.
    for (const PlanWindow& o : w->windows)
        drawOpeningSymbol(doc_.windowTemplate_, dc, doc_.transform_.worldToWindow({o.x, o.y}), o.dx, o.dy,
                          o.width * z, o.depth * z);
    for (const PlanDoor& o : w->doors)
        drawOpeningSymbol(doc_.doorTemplate_, dc, doc_.transform_.worldToWindow({o.x, o.y}), o.dx, o.dy,
                          o.width * z, o.width2 * z, o.side);
}

void PlanPainter::drawOpeningSymbol(const std::vector<OutlineSegment>& unit, DeviceContext& dc,
                                     PlanPoint centre, float dx, float dy, float along,
                                     float across, int side) const
{
    // The placed segments are already in window pixels, so they are only truncated. Side 0 selects
    // the mirrored placement flag.
    for (const OutlineSegment& s :
         OpeningSymbol::place(unit, centre, dx, dy, along, across, side == 0))
        dc.drawLine(pixel(s.x1), pixel(s.y1), pixel(s.x2), pixel(s.y2));
}

void PlanPainter::drawWallStep(PlanPoint start, PlanPoint end, float thickness)
{
    doc_.paint([&](DeviceContext& dc) {
        fullRedraw(dc);
        dc.selectPen(kRed);
        // The free outline is drawn in red over a full redraw. The length label follows in a
        // second paint, on top.
        for (const PlanLine& l : PlanAnnotation::freeWallOutline(start, end, thickness))
            drawSegment(dc, {l.start.x, l.start.y, l.end.x, l.end.y});
    });
    drawLengthLabel(start, end);
}

void PlanPainter::drawLengthLabel(PlanPoint start, PlanPoint end)
{
    doc_.paint([&](DeviceContext& dc) {
        const LengthLabel label = PlanAnnotation::lengthLabel(
            start, end, doc_.transform_.worldToWindow(end), doc_.transform_.clientWidth);
        dc.selectFont(15, 10, 400, 0);
        dc.textOut(label.x, label.y, label.text);
    });
}

void PlanPainter::highlightWall(int wall)
{
    const PlanWall* w = doc_.plan_.findWall(wall);
    const PlanCorner* c1 = w ? doc_.plan_.findCorner(w->corner1) : nullptr;
    const PlanCorner* c2 = w ? doc_.plan_.findCorner(w->corner2) : nullptr;
    doc_.paint([&](DeviceContext& dc) {
        fullRedraw(dc);
        if (c1 && c2) {
            std::vector<OutlineSegment> outline;
            computeWallOutline(doc_.plan_, wall, outline);
            dc.selectPen(kRed);
            // A corner with at most one link is a free end, and its cap belongs to the outline.
            const bool free1 = c1->links.size() <= 1, free2 = c2->links.size() <= 1;
            // Sides and caps; the closing steps after them are left out.
            const std::size_t count = 2 + (free1 ? 1 : 0) + (free2 ? 1 : 0);
            for (std::size_t i = 0; i < outline.size() && i < count; ++i)
                drawSegment(dc, outline[i]);
            if (outline.size() >= 2) {
                const OutlineSegment& a = outline[0];
                const OutlineSegment& b = outline[1];
                // At a joined end the highlight closes the wall by drawing from each side's end to
                // the corner's centre.
                if (!free1) {
                    drawSegment(dc, {a.x1, a.y1, c1->x, c1->y});
                    drawSegment(dc, {b.x2, b.y2, c1->x, c1->y});
                }
                if (!free2) {
                    drawSegment(dc, {a.x2, a.y2, c2->x, c2->y});
                    drawSegment(dc, {b.x1, b.y1, c2->x, c2->y});
                }
            }
            dc.selectPen(kGreen);
            // Example: grab 5 at zoom 1.5 gives r = 7, and the radii 7, 8 and 6 make a ring three
            // pixels thick at each corner and at the middle.
            const int r = pixel(doc_.reach_.grab * doc_.transform_.zoom);
            const PlanPoint mid = (positionOf(*c1) + positionOf(*c2)) * 0.5f;
            for (PlanPoint p : {positionOf(*c1), positionOf(*c2), mid}) {
                const PlanPoint q = doc_.transform_.worldToWindow(p);
                const int x = pixel(q.x), y = pixel(q.y);
                for (int radius : {r, r + 1, r - 1})
                    dc.ellipse(x - radius, y - radius, x + radius, y + radius);
            }
        }
    });
}

void PlanPainter::highlightWindow(int serial)
{
    // An unknown serial draws nothing. The symbol is drawn in red over the current picture, with
    // no full redraw.
    const PlanWindow* o = doc_.plan_.findWindow(serial);
    if (!o)
        return;
    const float z = doc_.transform_.zoom;
    doc_.paint([&](DeviceContext& dc) {
        dc.selectPen(kRed);
        drawOpeningSymbol(doc_.windowTemplate_, dc, doc_.transform_.worldToWindow({o->x, o->y}), o->dx,
                          o->dy, o->width * z, o->depth * z);
    });
}

void PlanPainter::highlightDoor(int serial)
{
    const PlanDoor* o = doc_.plan_.findDoor(serial);
    if (!o)
        return;
    const float z = doc_.transform_.zoom;
    doc_.paint([&](DeviceContext& dc) {
        dc.selectPen(kRed);
        drawOpeningSymbol(doc_.doorTemplate_, dc, doc_.transform_.worldToWindow({o->x, o->y}), o->dx, o->dy,
                          o->width * z, o->width2 * z, o->side);
    });
}

void PlanPainter::drawDimensionOn(DeviceContext& dc, int side, PlanPoint a, PlanPoint b) const
{
    DimensionLines d;
    // When dimensionLines declines, nothing is drawn and the pen is left as it was.
    if (!PlanAnnotation::dimensionLines(side, a, b, doc_.transform_.zoom, d))
        return;
    dc.selectPen(kBlue);
    for (const PlanLine& l : {d.extensionA, d.extensionB, d.line})
        drawSegment(dc, {l.start.x, l.start.y, l.end.x, l.end.y});
    // The text is placed from the lines just drawn and turned by its escapement.
    const DimensionText t = PlanAnnotation::dimensionText(d, doc_.transform_);
    dc.selectFont(15, 10, 400, t.escapement);
    dc.textOut(t.x, t.y, t.text);
}

void PlanPainter::drawDimension(int side, PlanPoint a, PlanPoint b)
{
    doc_.paint([&](DeviceContext& dc) {
        drawDimensionOn(dc, side, a, b);
    });
}

bool PlanPainter::sidesOf(int wall, OutlineSegment& sideA, OutlineSegment& sideB) const
{
    std::vector<OutlineSegment> outline;
    computeWallOutline(doc_.plan_, wall, outline);
    // Fewer than two outline segments means no sides, so every caller draws nothing.
    if (outline.size() < 2)
        return false;
    sideA = outline[0];
    sideB = outline[1];
    return true;
}

void PlanPainter::drawWallDimensions(int wall)
{
    OutlineSegment a, b;
    if (!sidesOf(wall, a, b))
        return;
    doc_.paint([&](DeviceContext& dc) {
        drawDimensionOn(dc, 0, {a.x1, a.y1}, {a.x2, a.y2});
        drawDimensionOn(dc, 1, {b.x1, b.y1}, {b.x2, b.y2});
    });
}

void PlanPainter::drawOpeningDimensionsOn(DeviceContext& dc, int wall, PlanPoint centre, float dx,
                                           float dy, float width) const
{
    OutlineSegment a, b;
    if (!sidesOf(wall, a, b))
        return;
    std::vector<std::pair<PlanPoint, PlanPoint>> parts;
    if (!PlanAnnotation::openingDimensionParts(a, b, centre, dx, dy, width, parts))
        return;
    // The first two parts are dimensioned on side 0, and any further parts on side 1.
    for (std::size_t i = 0; i < parts.size(); ++i)
        drawDimensionOn(dc, i < 2 ? 0 : 1, parts[i].first, parts[i].second);
}

void PlanPainter::drawOpeningDimensions(int wall, PlanPoint centre, float dx, float dy,
                                         float width)
{
    doc_.paint([&](DeviceContext& dc) {
        drawOpeningDimensionsOn(dc, wall, centre, dx, dy, width);
    });
}

void PlanPainter::drawWallDimensionsAt(PlanPoint point, int end, int wall)
{
    OutlineSegment a, b;
    if (!sidesOf(wall, a, b))
        return;
    // Side A runs from corner 1 to corner 2, side B back.
    const PlanPoint fromA = end == 0 ? PlanPoint{a.x1, a.y1} : PlanPoint{a.x2, a.y2};
    // Example: end 0 takes side A's start and side B's end, both of which lie at corner 1.
    const PlanPoint fromB = end == 0 ? PlanPoint{b.x2, b.y2} : PlanPoint{b.x1, b.y1};
    PlanPoint footA, footB;
    // Both sides are drawn only when footOnSegment gives 1 for each of them; otherwise neither is
    // drawn.
    if (footOnSegment(point, {a.x1, a.y1}, {a.x2, a.y2}, footA) != 1 ||
        footOnSegment(point, {b.x1, b.y1}, {b.x2, b.y2}, footB) != 1)
        return;
    doc_.paint([&](DeviceContext& dc) {
        drawDimensionOn(dc, 0, fromA, footA);
        drawDimensionOn(dc, 1, fromB, footB);
    });
}

void PlanPainter::drawSnapMark(int kind, PlanPoint where)
{
    doc_.paint([&](DeviceContext& dc) {
        // A kind other than 1, 2 or 3 keeps whatever pen is selected.
        if (kind == 1)
            dc.selectPen(kRed);
        else if (kind == 2)
            dc.selectPen(kBlue);
        else if (kind == 3)
            dc.selectPen(kGreen);
        const int x = pixel(where.x), y = pixel(where.y);
        // The 20x20-pixel cross is drawn three times, one pixel apart horizontally, to make its
        // strokes three pixels wide.
        for (int i = -1; i <= 1; ++i) {
            dc.drawLine(x - 10 + i, y - 10, x + 10 + i, y + 10);
            dc.drawLine(x - 10 + i, y + 10, x + 10 + i, y - 10);
        }
    });
}

void PlanPainter::drawGuides(int excludedCorner, PlanPoint where)
{
    PlanPoint aligned;
    // A negative kind means no axis alignment was found, so no guide is drawn.
    const int kind = doc_.hits().snapToAxes(where, aligned, excludedCorner);
    if (kind < 0)
        return;
    doc_.paint([&](DeviceContext& dc) {
        dc.selectPen(kGrey, DcPenStyle::Dash);
        // Kinds 0 and 2 give a vertical guide, and kinds 1 and 2 a horizontal one. Each is drawn
        // only when the point lies within a pixel of the aligned coordinate, and it spans the
        // whole client area.
        if ((kind == 0 || kind == 2) && std::fabs(where.x - aligned.x) <= 1.f)
            dc.drawLine(pixel(aligned.x), -1, pixel(aligned.x), doc_.transform_.clientHeight);
        if ((kind == 1 || kind == 2) && std::fabs(where.y - aligned.y) <= 1.f)
            dc.drawLine(-1, pixel(aligned.y), doc_.transform_.clientWidth, pixel(aligned.y));
    });
}
