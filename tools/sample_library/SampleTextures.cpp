/*
 * Generates the sample library's procedural pictures. make picks a pattern by kind, and for most
 * patterns paint computes each pixel from noise, blending base and accent with mix and adjusting
 * brightness with shade. Noise comes from TileNoise, a wrapping value-noise lattice, layered into
 * Fractal octaves, so each noise field repeats exactly over the picture. Seeds are derived from
 * the caller's seed, so a given seed gives the same picture on every run. Motif papers paint a
 * noisy ground first and then draw figures over it with QPainter, and meanColour reduces any
 * picture to one average colour.
 */
#include "tools/sample_library/SampleTextures.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace sample_textures {

namespace {

constexpr float kPi2 = 6.2831853f;

// Value noise on a lattice of `cells` × `cells` that wraps around, so it is
// periodic over the picture.
class TileNoise
{
public:
    // Fills one value per lattice point from a linear congruential sequence started from a
    // scrambled seed, so the same seed and cells always give the same lattice.
    TileNoise(unsigned seed, int cells) : cells_(cells), values_(static_cast<std::size_t>(cells * cells))
    {
        std::uint32_t state = seed * 2654435761u + 12345u;
        for (float& v : values_) {
            state = state * 1664525u + 1013904223u;
            // Keeps the top 24 bits of the state and divides by 2^24, so each value lies in [0,
            // 1).
            v = static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
        }
    }

    // u, v in [0, 1); result in [0, 1).
    float at(float u, float v) const
    {
        const float x = u * static_cast<float>(cells_), y = v * static_cast<float>(cells_);
        // These are the cell corners below and left of the sample. With cells 16 and u just under
        // 1, x0 is 15 and its right neighbour 16 wraps to column 0, which is what makes the noise
        // seamless.
        const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        const float fx = smooth(x - static_cast<float>(x0)), fy = smooth(y - static_cast<float>(y0));
        const float a = value(x0, y0), b = value(x0 + 1, y0), c = value(x0, y0 + 1), d = value(x0 + 1, y0 + 1);
        // Bilinear blend of the four corner values, using the smoothed weights.
        return (a * (1 - fx) + b * fx) * (1 - fy) + (c * (1 - fx) + d * fx) * fy;
    }

private:
    // Smoothstep gives 0 at 0, 0.5 at 0.5 and 1 at 1, with zero slope at both ends so cell borders
    // show no creases.
    static float smooth(float t) { return t * t * (3 - 2 * t); }
    float value(int x, int y) const
    {
        // Wraps negative indices as well: with cells 4, x = -1 gives ((-1 % 4) + 4) % 4 = 3.
        const int cx = ((x % cells_) + cells_) % cells_, cy = ((y % cells_) + cells_) % cells_;
        return values_[static_cast<std::size_t>(cy * cells_ + cx)];
    }

    int cells_;
    std::vector<float> values_;
};

// Octaves of periodic noise, from `cells` upward; result about [0, 1).
class Fractal
{
public:
    Fractal(unsigned seed, int cells, int octaves)
    {
        // Each octave doubles the lattice and shifts the seed. Cells 16 with 4 octaves gives
        // lattices of 16, 32, 64 and 128, all of which wrap at u = 1, so the sum stays periodic.
        for (int i = 0; i < octaves; ++i)
            layers_.emplace_back(seed + static_cast<unsigned>(i) * 977u, cells << i);
    }
    float at(float u, float v) const
    {
        float sum = 0, weight = 0, w = 1;
        for (const TileNoise& n : layers_) {
            sum += n.at(u, v) * w;
            weight += w;
            w *= 0.5f;
        }
        // Weights halve per octave and the sum is divided by their total (1.875 for four octaves),
        // which keeps the result in the range of a single layer.
        return sum / weight;
    }

private:
    std::vector<TileNoise> layers_;
};

QRgb mix(const QColor& a, const QColor& b, float t)
{
    t = std::clamp(t, 0.f, 1.f);
    // Linear interpolation per channel, rounded; with x 100, y 200 and t 0.25 the channel is 125.
    const auto ch = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return qRgb(ch(a.red(), b.red()), ch(a.green(), b.green()), ch(a.blue(), b.blue()));
}

QRgb shade(QRgb c, float k)
{
    // Scales each channel and clamps, so k above 1 brightens: 200 × 1.4 = 280 becomes 255.
    const auto ch = [k](int x) { return std::clamp(static_cast<int>(std::lround(x * k)), 0, 255); };
    return qRgb(ch(qRed(c)), ch(qGreen(c)), ch(qBlue(c)));
}

template <typename F>
QImage paint(F pixel)
{
    QImage image(kSize, kSize, QImage::Format_RGB32);
    for (int y = 0; y < kSize; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < kSize; ++x)
            line[x] = pixel(x, y, (static_cast<float>(x) + 0.5f) / kSize, (static_cast<float>(y) + 0.5f) / kSize);
    }
    return image;
}

// Wood grain along u, `rings` periods across v, warped by noise; periodic.
float grain(const Fractal& warp, float u, float v, int rings)
{
    const float w = warp.at(u, v);
    // An integer number of rings keeps the sine periodic in v, and the warp is periodic noise, so
    // the grain tiles; 1.6 sets how far the noise bends the rings.
    const float s = std::sin(kPi2 * (static_cast<float>(rings) * v + 1.6f * w));
    return 0.5f + 0.5f * s;
}

} // namespace

QImage make(const QString& kind, const QColor& base, const QColor& accent, unsigned seed)
{
    // Noise fields shared by most kinds, with offset seeds so the two fields differ.
    const Fractal fine(seed, 16, 4);
    const Fractal coarse(seed + 7, 4, 3);
    if (kind == "fabric") {
        return paint([&](int x, int y, float u, float v) {
            // Alternates in 2 × 2 pixel blocks, giving a chequer of darker and lighter threads.
            const float weave = ((x / 2 + y / 2) % 2) ? 0.93f : 1.05f;
            return shade(mix(base, accent, coarse.at(u, v) * 0.6f), weave * (0.9f + 0.2f * fine.at(u, v)));
        });
    }
    if (kind == "wood" || kind == "plank") {
        const bool planks = kind == "plank";
        const TileNoise tone(seed + 3, 8);
        return paint([&](int x, int y, float u, float v) {
            int row = 0;
            float pu = u, pv = v;
            if (planks) {
                // Four planks across, joints staggered from row to row.
                row = y / (kSize / 4);
                // Within a plank, pv runs from 0 to 1 over its 128 rows. Each row of planks shifts
                // u by 0.37 so the joints do not line up.
                pv = static_cast<float>(y % (kSize / 4)) / (kSize / 4);
                pu = std::fmod(u + 0.37f * static_cast<float>(row), 1.f);
                // Joints are the first 2 pixel rows of a plank plus 2 columns every 256 pixels of
                // shifted u, which makes two joints across each plank row.
                const bool joint = y % (kSize / 4) < 2 || static_cast<int>(pu * kSize) % (kSize / 2) < 2;
                if (joint)
                    return shade(accent.rgb(), 0.55f);
            }
            // For planks, (pv + row) / 4 spans the whole picture height, so the 6 rings run
            // continuously through all four rows.
            const float g = grain(coarse, pu, planks ? (pv + static_cast<float>(row)) / 4 : pv, planks ? 6 : 9);
            // tone is sampled once per row, which gives each plank its own overall shade.
            const float t = 0.35f * g + 0.4f * fine.at(u, v) + (planks ? 0.25f * tone.at(0.5f, (row + 0.5f) / 4) : 0);
            return mix(base, accent, t);
        });
    }
    if (kind == "parquet") {
        // Squares of four slats, the direction alternating like a chequer board.
        return paint([&](int x, int y, float u, float v) {
            // Divides the picture into 8 × 8 squares of 64 pixels, each split into four 16-pixel
            // slats.
            const int cell = kSize / 8;
            const int cx = x / cell, cy = y / cell;
            const bool across = (cx + cy) % 2 == 0;
            // along is measured across the slats and edge along them; the two swap with the
            // square's direction.
            const int along = across ? y % cell : x % cell;
            const int edge = across ? x % cell : y % cell;
            // Draws a one-pixel dark line at each slat border and at each square's edge.
            if (along % (cell / 4) < 1 || edge < 1)
                return shade(accent.rgb(), 0.6f);
            // Gives each slat a shade from its square and slat index: square (1, 0) with along 20
            // is slat 1, so (7 + 0 + 1) % 5 = 3, giving 0.6.
            const float slat = static_cast<float>((cx * 7 + cy * 3 + along / (cell / 4)) % 5) / 5.f;
            // The grain follows the slats because u and v swap with the square's direction.
            const float g = grain(coarse, across ? u : v, across ? v : u, 24);
            return mix(base, accent, 0.25f * slat + 0.35f * g + 0.3f * fine.at(u, v));
        });
    }
    if (kind == "tiles") {
        return paint([&](int x, int y, float u, float v) {
            const int cell = kSize / 4;
            // Draws 3-pixel grout lines around 128-pixel tiles.
            if (x % cell < 3 || y % cell < 3)
                return shade(accent.rgb(), 0.9f);
            // Each tile gets one of four tones from its column and row; tile (1, 1) gives (5 + 3)
            // % 4 = 0.
            const float tile = static_cast<float>(((x / cell) * 5 + (y / cell) * 3) % 4) / 4.f;
            return shade(base.rgb(), 0.92f + 0.06f * tile + 0.06f * fine.at(u, v));
        });
    }
    if (kind == "marble") {
        const Fractal turbulence(seed + 11, 4, 5);
        return paint([&](int, int, float u, float v) {
            // Integer coefficients on u and v keep the sine periodic, and the turbulence bends the
            // bands.
            const float s = std::sin(kPi2 * (2 * u + v + 2.5f * turbulence.at(u, v)));
            // 1 - |s| peaks where the sine crosses zero, and the sixth power narrows those peaks
            // into thin veins.
            const float vein = std::pow(1.f - std::fabs(s), 6.f);
            return shade(mix(base, accent, vein), 0.95f + 0.08f * fine.at(u, v));
        });
    }
    if (kind == "carpet") {
        // Fine lattices of 64 and 128 cells give pixel-scale tufts.
        const Fractal tufts(seed + 5, 64, 2);
        return paint([&](int, int, float u, float v) {
            return shade(mix(base, accent, coarse.at(u, v) * 0.5f), 0.82f + 0.3f * tufts.at(u, v));
        });
    }
    if (kind == "metal") {
        const Fractal brush(seed + 9, 64, 3);
        return paint([&](int, int, float u, float v) {
            // Compressing u by 0.02 makes the noise nearly constant along x, so it forms streaks
            // running across the picture.
            return shade(base.rgb(), 0.9f + 0.15f * brush.at(u * 0.02f, v));
        });
    }
    if (kind == "stripes") {
        return paint([&](int x, int, float u, float v) {
            // With a period of 64, the first half is plain base and the second half a base-accent
            // blend, with accent lines at offsets 32 and 48.
            const int period = kSize / 8;
            const int p = x % period;
            const QRgb c = p < period / 2 ? base.rgb() : mix(base, accent, 0.5f);
            const QRgb line = (p == period / 2 || p == period / 2 + period / 4) ? accent.rgb() : c;
            return shade(line, 0.96f + 0.06f * fine.at(u, v));
        });
    }
    if (kind == "checks") {
        return paint([&](int x, int y, float u, float v) {
            const int period = kSize / 8;
            // Bands of 21 pixels each way move toward accent by 0.45, and by 0.9 where two bands
            // cross.
            const bool bx = x % period < period / 3, by = y % period < period / 3;
            const float t = (bx ? 0.45f : 0.f) + (by ? 0.45f : 0.f);
            return shade(mix(base, accent, t), 0.97f + 0.05f * fine.at(u, v));
        });
    }
    if (kind == "linen") {
        return paint([&](int x, int y, float u, float v) {
            // Every third pixel column and row is slightly darker, like threads.
            const float thread = ((x % 3 == 0) ? 0.96f : 1.f) * ((y % 3 == 0) ? 0.97f : 1.f);
            return shade(mix(base, accent, coarse.at(u, v) * 0.35f), thread * (0.95f + 0.08f * fine.at(u, v)));
        });
    }
    // Motif papers: a ground with a figure repeated on a lattice of 4 × 4.
    QImage image = paint([&](int, int, float u, float v) {
        return shade(base.rgb(), 0.97f + 0.05f * fine.at(u, v));
    });
    // Any kind not matched above lands here. Only damask, leaves and dots draw a figure; other
    // kinds keep just the noisy ground.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    const int cell = kSize / 4;
    // Cells from -1 to 4 reach past each edge, so a figure that straddles an edge is also drawn
    // where it enters the picture from the opposite side.
    for (int gy = -1; gy <= 4; ++gy)
        for (int gx = -1; gx <= 4; ++gx) {
            // Odd rows shift by half a cell. Since -1 % 2 is -1, which is also true, rows -1 and 3
            // match and the pattern repeats every four rows.
            const QPointF c(gx * cell + cell / 2.0 + ((gy % 2) ? cell / 2.0 : 0), gy * cell + cell / 2.0);
            if (kind == "damask") {
                // Draws a diamond 44 wide and 80 tall, with a dot of radius 7 above and below it.
                QPolygonF diamond{{c.x(), c.y() - 40}, {c.x() + 22, c.y()}, {c.x(), c.y() + 40}, {c.x() - 22, c.y()}};
                p.drawPolygon(diamond);
                p.drawEllipse(c + QPointF(0, -48), 7, 7);
                p.drawEllipse(c + QPointF(0, 48), 7, 7);
            } else if (kind == "leaves") {
                for (int k = 0; k < 3; ++k) {
                    p.save();
                    p.translate(c);
                    // Draws three leaves fanned at -40, 0 and 40 degrees, each an 18 × 44 ellipse
                    // pointing up from the centre.
                    p.rotate(-40 + 40 * k);
                    p.drawEllipse(QPointF(0, -22), 9, 22);
                    p.restore();
                }
            } else if (kind == "dots") {
                p.drawEllipse(c, 12, 12);
                // Adds a small dot at the diagonal half-cell offset, between four large ones.
                p.drawEllipse(c + QPointF(cell / 2.0, cell / 2.0), 5, 5);
            }
        }
    return image;
}

QColor meanColour(const QImage& image)
{
    // Smooth downscaling averages blocks of pixels, then the 256 remaining pixels are averaged
    // exactly.
    const QImage small = image.scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                             .convertToFormat(QImage::Format_RGB32);
    long r = 0, g = 0, b = 0;
    for (int y = 0; y < small.height(); ++y)
        for (int x = 0; x < small.width(); ++x) {
            const QRgb c = small.pixel(x, y);
            r += qRed(c);
            g += qGreen(c);
            b += qBlue(c);
        }
    // The max with 1 keeps the division defined if the scaled image has no pixels.
    const long n = std::max(1, small.width() * small.height());
    return QColor(static_cast<int>(r / n), static_cast<int>(g / n), static_cast<int>(b / n));
}

} // namespace sample_textures
