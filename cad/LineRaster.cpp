#include "cad/LineRaster.h"

#include "cad/RowBands.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QTransform>

#include <cmath>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace VorIRI {

namespace {

// a / b in 16.16 fixed point, truncated towards zero.
inline std::int64_t fixedDiv(std::int64_t a, std::int64_t b) { return a * 65536 / b; }

struct Target {
    std::uint32_t* bits;
    std::ptrdiff_t stride; // in pixels
    int left;   // the columns written: left to right - 1
    int right;
    int top;    // the rows this pass writes: top to bottom - 1
    int bottom;
    std::uint32_t colour;

    void put(int x, int y) const
    {
        if (x >= left && y >= top && x < right && y < bottom)
            bits[y * stride + x] = colour;
    }
};

struct Ends {
    int x1, y1, x2, y2;
};

// Ends in 26.6 fixed point; the first and the last pixel are drawn
// (square caps: half a pixel beyond each end).
void stepLine(const Target& t, std::int64_t x1, std::int64_t y1, std::int64_t x2, std::int64_t y2)
{
    const std::int64_t dx = std::llabs(x2 - x1), dy = std::llabs(y2 - y1);
    if (dx < dy) {
        if (y1 > y2) {
            std::swap(y1, y2);
            std::swap(x1, x2);
        }
        const std::int64_t inc = fixedDiv(x2 - x1, y2 - y1);
        std::int64_t x = x1 * 1024;
        y1 -= 32;
        x -= inc >> 1;
        y2 += 32;
        std::int64_t y = (y1 + 32) >> 6;
        const std::int64_t ys = (y2 + 32) >> 6;
        const std::int64_t round = inc > 0 ? 32 : 0;
        if (y == ys)
            return;
        x += ((y * 64) + round - y1) * inc >> 6;
        // Rows above this pass's are stepped over at once: the same sums.
        if (y < t.top) {
            if (ys <= t.top)
                return;
            x += (t.top - y) * inc;
            y = t.top;
        }
        // Every row from here to the end is within this pass's rows.
        // (The target's fields are copied: a write to the picture might
        // otherwise be taken to change them.)
        const std::int64_t end = std::min<std::int64_t>(ys, t.bottom);
        std::uint32_t* const bits = t.bits;
        const std::int64_t stride = t.stride, left = t.left, right = t.right;
        const std::uint32_t colour = t.colour;
        for (; y < end; ++y, x += inc) {
            const std::int64_t column = x >> 16;
            if (column >= left && column < right)
                bits[y * stride + column] = colour;
        }
    } else {
        if (x1 > x2) {
            std::swap(x1, x2);
            std::swap(y1, y2);
        }
        const std::int64_t inc = fixedDiv(y2 - y1, x2 - x1);
        std::int64_t y = y1 * 1024;
        x1 -= 32;
        y -= inc >> 1;
        x2 += 32;
        std::int64_t x = (x1 + 32) >> 6;
        const std::int64_t xs = (x2 + 32) >> 6;
        const std::int64_t round = inc > 0 ? 32 : 0;
        if (x == xs)
            return;
        y += ((x * 64) + round - x1) * inc >> 6;
        // Step k puts row (y + k * inc) >> 16: the steps whose rows lie in
        // this pass's band are found at once, the same sums as stepping.
        const std::int64_t steps = xs - x;
        const std::int64_t top = std::int64_t{t.top} * 65536, bottom = std::int64_t{t.bottom} * 65536;
        std::int64_t first = 0, last = steps;
        const std::int64_t lastY = y + (steps - 1) * inc;
        if (steps <= 0 || (std::min(y, lastY) >= top && std::max(y, lastY) < bottom)) {
            // Every step's row is within this pass's rows (rows only grow or
            // only shrink along the line).
        } else if (inc > 0) {
            first = y >= top ? 0 : (top - y + inc - 1) / inc;
            last = y >= bottom ? 0 : (bottom - y + inc - 1) / inc;
        } else if (inc < 0) {
            const std::int64_t d = -inc;
            first = y < bottom ? 0 : (y - bottom + d) / d;
            last = y < top ? 0 : (y - top + d) / d;
        } else if (y < top || y >= bottom) {
            return;
        }
        // The steps whose columns lie within the pass's columns too: every
        // pixel left is written.
        last = std::min({last, steps, t.right - x});
        first = std::max(first, t.left - x);
        std::uint32_t* const bits = t.bits;
        const std::int64_t stride = t.stride;
        const std::uint32_t colour = t.colour;
        for (std::int64_t k = first; k < last; ++k)
            bits[((y + k * inc) >> 16) * stride + x + k] = colour;
    }
}

// Lines are stepped in the order of the strip of rows where they start,
// each once over all its rows: the few strips a line reaches are the ones
// just drawn, still in the cache, where lines taken in the drawing's order
// fetch a row of memory per pixel.
constexpr int kStripRows = 32;

struct Strips {
    std::vector<int> start; // the lines of strip s: items[start[s] .. start[s + 1])
    std::vector<Ends> items;
    std::vector<Ends> lines; // as they are added
    std::vector<int> stripOf; // each one's strip
    std::vector<int> fill;

    void begin(const Target& t, std::size_t lineCount)
    {
        const int count = (t.bottom - t.top + kStripRows - 1) / kStripRows;
        start.assign(static_cast<std::size_t>(count) + 1, 0);
        lines.clear();
        lines.reserve(lineCount);
        stripOf.clear();
        stripOf.reserve(lineCount);
    }

    // Only lines that may put a pixel inside t are kept (at most a row or a
    // column beyond their ends).
    void add(const Target& t, const Ends& l)
    {
        const int lo = std::max(std::min(l.y1, l.y2) - 1, t.top);
        const int hi = std::min(std::max(l.y1, l.y2) + 1, t.bottom - 1);
        if (lo > hi || std::max(l.x1, l.x2) + 1 < t.left || std::min(l.x1, l.x2) - 1 >= t.right)
            return;
        const auto b = static_cast<std::size_t>((lo - t.top) / kStripRows);
        ++start[b + 1];
        lines.push_back(l);
        stripOf.push_back(static_cast<int>(b));
    }

    // Puts the lines added in the order of their strips.
    void finish()
    {
        for (std::size_t b = 1; b < start.size(); ++b)
            start[b] += start[b - 1];
        items.resize(static_cast<std::size_t>(start.back()));
        fill.assign(start.begin(), start.end() - 1);
        for (std::size_t i = 0; i < lines.size(); ++i)
            items[static_cast<std::size_t>(fill[static_cast<std::size_t>(stripOf[i])]++)] = lines[i];
    }
};

void step(const Target& t, const Ends& l)
{
    stepLine(t, std::int64_t{l.x1} * 64, std::int64_t{l.y1} * 64, std::int64_t{l.x2} * 64,
             std::int64_t{l.y2} * 64);
}

// Writes the pixels of `lines` that fall in t's rows and columns, in the
// order of the lines' first strip of rows there.
void drawPart(const Target& t, const std::vector<Ends>& lines)
{
    // Kept for the thread's next picture.
    thread_local Strips kept;
    Strips& strips = kept;
    strips.begin(t, lines.size());
    for (const Ends& l : lines)
        strips.add(t, l);
    strips.finish();
    for (const Ends& l : strips.items)
        step(t, l);
}

// Below this many lines one thread draws them all: waking the others costs
// more than they would save.
constexpr std::size_t kLinesForBands = 20000;

// Bands per thread: a band richer in lines than the others is balanced by
// the rest.
constexpr int kBandsPerThread = 3;

std::atomic<int> chosenBands{0};

} // namespace

void LineRaster::setBands(int bands)
{
    chosenBands.store(std::max(0, bands), std::memory_order_relaxed);
}

bool LineRaster::canDraw(QPainter& painter)
{
    if (!painter.isActive() || !painter.paintEngine() || painter.paintEngine()->type() != QPaintEngine::Raster)
        return false;
    QPaintDevice* device = painter.device();
    if (!device || device->devType() != QInternal::Image)
        return false;
    const QImage& image = *static_cast<QImage*>(device);
    const QImage::Format format = image.format();
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32 &&
        format != QImage::Format_ARGB32_Premultiplied)
        return false;
    if (!image.isDetached() || image.devicePixelRatio() != 1.0)
        return false;
    // A clip of one rectangle in device pixels only bounds what is written.
    if (painter.hasClipping() &&
        (painter.clipRegion().rectCount() != 1 || !painter.deviceTransform().isIdentity() ||
         painter.worldTransform().type() != QTransform::TxNone))
        return false;
    if (painter.renderHints() & QPainter::Antialiasing)
        return false;
    if (painter.compositionMode() != QPainter::CompositionMode_SourceOver || painter.opacity() != 1.0)
        return false;
    const QTransform m = painter.combinedTransform();
    if (m.type() > QTransform::TxTranslate || m.dx() != std::floor(m.dx()) || m.dy() != std::floor(m.dy()) ||
        std::fabs(m.dx()) > 1e6 || std::fabs(m.dy()) > 1e6)
        return false;
    const QPen& pen = painter.pen();
    return pen.style() == Qt::SolidLine && pen.isCosmetic() && pen.widthF() <= 1.0 &&
           pen.capStyle() == Qt::SquareCap && pen.brush().style() == Qt::SolidPattern &&
           pen.brush().isOpaque() && pen.color().alpha() == 255;
}

void LineRaster::drawLines(QPainter& painter, const QLine* lines, int count)
{
    if (count <= 0)
        return;
    if (!canDraw(painter)) {
        painter.drawLines(lines, count);
        return;
    }
    QVector<QLine> rest;
    draw(painter, lines, count, rest);
    if (!rest.isEmpty())
        painter.drawLines(rest);
}

void LineRaster::draw(QPainter& painter, const QVector<QLine>& lines, QVector<QLine>& rest, int bands)
{
    draw(painter, lines.constData(), static_cast<int>(lines.size()), rest, bands);
}

void LineRaster::draw(QPainter& painter, const QLine* lines, int count, QVector<QLine>& rest, int bands)
{
    QImage& image = *static_cast<QImage*>(painter.device());
    const QTransform m = painter.combinedTransform();
    const int tx = static_cast<int>(m.dx()), ty = static_cast<int>(m.dy());
    // Detached (checked): the painter writes into these same bits.
    Target whole{reinterpret_cast<std::uint32_t*>(const_cast<uchar*>(image.constBits())),
                       image.bytesPerLine() / 4, 0, image.width(), 0, image.height(),
                       painter.pen().color().rgba() | 0xff000000u};
    const int right = image.width() - 1, bottom = image.height() - 1;
    if (painter.hasClipping()) {
        const QRect clip = painter.clipRegion().boundingRect() & image.rect();
        if (clip.isEmpty())
            return;
        whole.left = clip.left();
        whole.right = clip.right() + 1;
        whole.top = clip.top();
        whole.bottom = clip.bottom() + 1;
    }
    // Kept between calls: a large drawing's lines fill it on every frame.
    thread_local std::vector<Ends> kept;
    std::vector<Ends>& direct = kept;
    direct.clear();
    direct.reserve(static_cast<std::size_t>(std::max(count, 0)));
    for (const QLine* p = lines; p < lines + std::max(count, 0); ++p) {
        const QLine& l = *p;
        const int x1 = l.x1() + tx, y1 = l.y1() + ty, x2 = l.x2() + tx, y2 = l.y2() + ty;
        if ((x1 == x2 && y1 == y2) || x1 < 0 || x2 < 0 || y1 < 0 || y2 < 0 || x1 > right || x2 > right ||
            y1 > bottom || y2 > bottom)
            rest.append(l);
        else
            direct.push_back({x1, y1, x2, y2});
    }
    if (bands <= 0)
        bands = chosenBands.load(std::memory_order_relaxed);
    if (bands <= 0) {
        // Many lines go in bands to the threads. The drawing thread takes
        // bands too, so on a busy machine it draws what the others are not
        // run in time for.
        bands = 1;
        if (direct.size() >= kLinesForBands) {
            const int threads = RowBands::helpers() + 1;
            bands = std::max(1, std::min(threads * kBandsPerThread, (whole.bottom - whole.top) / kStripRows));
        }
    }
    // Each band picks the lines that reach its rows and writes those rows
    // only, stepping each line as a whole: each pixel is written by one band,
    // with the colour all the lines share.
    RowBands::run(whole.top, whole.bottom, bands, [&](int top, int bottom) {
        Target band = whole;
        band.top = top;
        band.bottom = bottom;
        drawPart(band, direct);
    });
}

} // namespace VorIRI
