#include "cad/LineRaster.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPen>
#include <QTransform>

#include <cmath>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <thread>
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
        const std::int64_t end = std::min<std::int64_t>(ys, t.bottom);
        for (; y < end; ++y, x += inc) {
            const std::int64_t column = x >> 16;
            if (column >= t.left && column < t.right)
                t.bits[y * t.stride + column] = t.colour;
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
        if (inc > 0) {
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
        for (std::int64_t k = first; k < last; ++k)
            t.bits[((y + k * inc) >> 16) * t.stride + x + k] = t.colour;
    }
}

void drawRows(const Target& t, const std::vector<Ends>& lines)
{
    for (const Ends& l : lines) {
        // A line's pixels lie at most a row beyond its ends' rows.
        if (std::max(l.y1, l.y2) + 1 < t.top || std::min(l.y1, l.y2) - 1 >= t.bottom ||
            std::max(l.x1, l.x2) + 1 < t.left || std::min(l.x1, l.x2) - 1 >= t.right)
            continue;
        stepLine(t, std::int64_t{l.x1} * 64, std::int64_t{l.y1} * 64, std::int64_t{l.x2} * 64,
                 std::int64_t{l.y2} * 64);
    }
}

// Rows are drawn a strip at a time, each strip's lines gathered first: the
// strip's rows stay in the cache while its lines are stepped, where one line
// after another through the whole picture fetches a row of memory per pixel.
constexpr int kStripRows = 32;

struct Strips {
    std::vector<int> start; // the lines of strip s: items[start[s] .. start[s + 1])
    std::vector<Ends> items;
    std::vector<int> fill;
};

void gatherStrips(const Target& whole, const std::vector<Ends>& lines, Strips& s)
{
    const int count = (whole.bottom - whole.top + kStripRows - 1) / kStripRows;
    s.start.assign(static_cast<std::size_t>(count) + 1, 0);
    // The strips a line's pixels may reach (at most a row beyond its ends).
    auto reach = [&](const Ends& l, int& first, int& last) {
        const int lo = std::max(std::min(l.y1, l.y2) - 1, whole.top);
        const int hi = std::min(std::max(l.y1, l.y2) + 1, whole.bottom - 1);
        if (lo > hi || std::max(l.x1, l.x2) + 1 < whole.left || std::min(l.x1, l.x2) - 1 >= whole.right)
            return false;
        first = (lo - whole.top) / kStripRows;
        last = (hi - whole.top) / kStripRows;
        return true;
    };
    int first = 0, last = 0;
    for (const Ends& l : lines)
        if (reach(l, first, last))
            for (int b = first; b <= last; ++b)
                ++s.start[static_cast<std::size_t>(b) + 1];
    for (int b = 0; b < count; ++b)
        s.start[static_cast<std::size_t>(b) + 1] += s.start[static_cast<std::size_t>(b)];
    s.items.resize(static_cast<std::size_t>(s.start.back()));
    s.fill.assign(s.start.begin(), s.start.end() - 1);
    for (const Ends& l : lines)
        if (reach(l, first, last))
            for (int b = first; b <= last; ++b)
                s.items[static_cast<std::size_t>(s.fill[static_cast<std::size_t>(b)]++)] = l;
}

// Strips [from, to) of the picture.
void drawStrips(const Target& whole, const Strips& s, int from, int to)
{
    for (int b = from; b < to; ++b) {
        Target t = whole;
        t.top = whole.top + b * kStripRows;
        t.bottom = std::min(t.top + kStripRows, whole.bottom);
        for (int k = s.start[static_cast<std::size_t>(b)]; k < s.start[static_cast<std::size_t>(b) + 1]; ++k) {
            const Ends& l = s.items[static_cast<std::size_t>(k)];
            stepLine(t, std::int64_t{l.x1} * 64, std::int64_t{l.y1} * 64, std::int64_t{l.x2} * 64,
                     std::int64_t{l.y2} * 64);
        }
    }
}

} // namespace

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

void LineRaster::draw(QPainter& painter, const QVector<QLine>& lines, QVector<QLine>& rest)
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
    direct.reserve(static_cast<std::size_t>(lines.size()));
    for (const QLine& l : lines) {
        const int x1 = l.x1() + tx, y1 = l.y1() + ty, x2 = l.x2() + tx, y2 = l.y2() + ty;
        if ((x1 == x2 && y1 == y2) || x1 < 0 || x2 < 0 || y1 < 0 || y2 < 0 || x1 > right || x2 > right ||
            y1 > bottom || y2 > bottom)
            rest.append(l);
        else
            direct.push_back({x1, y1, x2, y2});
    }
    if (direct.size() < 2000 || whole.bottom <= whole.top) {
        drawRows(whole, direct);
        return;
    }
    thread_local Strips keptStrips;
    Strips& strips = keptStrips;
    gatherStrips(whole, direct, strips);
    const int count = static_cast<int>(strips.start.size()) - 1;
    // Many lines: runs of strips on their own threads, while the machine has
    // cores to spare (on a busy one, waiting for the threads to be run costs
    // more than they save). Each pixel is written by one strip only, with
    // the colour all the lines share.
    const unsigned cores = std::thread::hardware_concurrency();
    double load = 0;
    const bool spare = cores >= 2 && getloadavg(&load, 1) == 1 && load < cores / 2.0;
    const int bands = direct.size() < 20000 || !spare ? 1 : std::min(count, static_cast<int>(std::min(4u, cores)));
    std::vector<std::thread> threads;
    for (int b = 1; b < bands; ++b)
        threads.emplace_back([&whole, &strips, b, bands, count] {
            drawStrips(whole, strips, count * b / bands, count * (b + 1) / bands);
        });
    drawStrips(whole, strips, 0, count / std::max(bands, 1));
    for (std::thread& t : threads)
        t.join();
}

} // namespace VorIRI
