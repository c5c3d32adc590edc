// Triangulation speed. First, against the open ear-clipping library (its
// Python binding, python3-mapbox-earcut) on the same polygons in the same
// run: room-like outlines and star outlines of 8 to 4,000 points with 0 to
// 16 rectangular holes; one line per size class,
//   polygons N: trivex A us, earcut B us, ratio A/B, area difference D, failures F
// with A and B the mean time per polygon, D the largest relative difference
// between the area Trivex's triangles cover and the polygon's area, and F
// the polygons Trivex got wrong (refused, or off by more than 1e-9).
// Then polygons of 10 to 10,000 outline points with 0, 10 and 100 square
// holes: triangles per second per size and the growth exponent of the time
// per polygon against the point count (skipped with --compare-only).
#include "bench/triangulate/Peer.h"
#include "platform/trivex/Triangulation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

struct Polygon {
    std::vector<Trivex::Vector2> points;
    Trivex::HoleLists lists;
};

// A star-shaped outline (radii alternating around 1000 and 800, so it is
// concave) with holes on a grid inside radius 560.
Polygon makePolygon(int n, int holes)
{
    Polygon p;
    std::vector<int>& outer = p.lists[0];
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double r = (i % 2 ? 800.0 : 1000.0) + 15.0 * std::sin(i * 1.7);
        outer.push_back(static_cast<int>(p.points.size()));
        p.points.push_back({r * std::cos(a), r * std::sin(a)});
    }
    outer.push_back(outer.front());
    const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(holes))));
    const double cell = 800.0 / std::max(side, 1);
    int made = 0;
    for (int gy = 0; gy < side && made < holes; ++gy) {
        for (int gx = 0; gx < side && made < holes; ++gx, ++made) {
            const double cx = -400 + (gx + 0.5) * cell, cy = -400 + (gy + 0.5) * cell;
            const double h = cell * 0.3;
            std::vector<int>& hole = p.lists[made + 1];
            for (auto [dx, dy] : {std::pair{-h, -h}, {-h, h}, {h, h}, {h, -h}}) {
                hole.push_back(static_cast<int>(p.points.size()));
                p.points.push_back({cx + dx, cy + dy});
            }
            hole.push_back(hole.front());
        }
    }
    return p;
}

using trivexbench::BenchPolygon;

// Adds an open ring to the polygon (and its closed list for Trivex).
void addRing(BenchPolygon& p, const std::vector<Trivex::Vector2>& ring)
{
    std::vector<int>& list = p.lists[static_cast<int>(p.lists.size())];
    for (const Trivex::Vector2& v : ring) {
        list.push_back(static_cast<int>(p.points.size()));
        p.points.push_back(v);
    }
    list.push_back(list.front());
    p.ringEnds.push_back(static_cast<int>(p.points.size()));
}

// Up to 16 rectangles in a 4 x 4 grid of cells over the box, apart from
// each other, turning clockwise.
void addHoles(BenchPolygon& p, std::mt19937& rng, double x0, double y0, double x1, double y1)
{
    const int holes = static_cast<int>(rng() % 17);
    std::vector<int> cells(16);
    for (int i = 0; i < 16; ++i)
        cells[i] = i;
    std::shuffle(cells.begin(), cells.end(), rng);
    const double cw = (x1 - x0) / 4, ch = (y1 - y0) / 4;
    std::uniform_real_distribution<double> frac(0.1, 0.4);
    for (int h = 0; h < holes; ++h) {
        const double cx = x0 + (cells[h] % 4 + 0.5) * cw, cy = y0 + (cells[h] / 4 + 0.5) * ch;
        const double hw = frac(rng) * cw, hh = frac(rng) * ch;
        addRing(p, {{cx - hw, cy - hh}, {cx - hw, cy + hh}, {cx + hw, cy + hh}, {cx + hw, cy - hh}});
    }
}

// A room: a straight wall below and a stepped wall above, n points.
BenchPolygon roomPolygon(int n, std::mt19937& rng)
{
    BenchPolygon p;
    const int steps = std::max(1, (n - 2) / 2);
    const double width = 100.0 * steps;
    std::uniform_real_distribution<double> height(600, 900);
    std::vector<Trivex::Vector2> outer{{0, 0}, {width, 0}};
    for (int i = steps - 1; i >= 0; --i) {
        const double h = std::round(height(rng));
        outer.push_back({100.0 * (i + 1), h});
        outer.push_back({100.0 * i, h});
    }
    addRing(p, outer);
    addHoles(p, rng, 0.05 * width, 50, 0.95 * width, 550);
    return p;
}

// A star: radii alternating about 1000 and 800, n points.
BenchPolygon starPolygon(int n, std::mt19937& rng)
{
    BenchPolygon p;
    std::uniform_real_distribution<double> wobble(-50, 50);
    std::vector<Trivex::Vector2> outer;
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n;
        const double r = (i % 2 ? 800.0 : 1000.0) + wobble(rng);
        outer.push_back({r * std::cos(a), r * std::sin(a)});
    }
    addRing(p, outer);
    const double inner = 0.5 * 750.0 * std::cos(M_PI / std::max(n, 8));
    addHoles(p, rng, -inner, -inner, inner, inner);
    return p;
}

// Twice the signed area of a closed list.
double listArea(const std::vector<Trivex::Vector2>& pts, const std::vector<int>& list)
{
    double a = 0;
    for (size_t i = 0; i + 1 < list.size(); ++i)
        a += pts[list[i]].x * pts[list[i + 1]].y - pts[list[i + 1]].x * pts[list[i]].y;
    return a;
}

// Microseconds per call, best of three rounds of enough calls.
template <typename F>
double perCall(F&& f)
{
    using Clock = std::chrono::steady_clock;
    long reps = 1;
    double total = 0;
    for (;;) {
        const auto t0 = Clock::now();
        for (long i = 0; i < reps; ++i)
            f();
        total = std::chrono::duration<double>(Clock::now() - t0).count();
        if (total > 0.002 || reps >= (1L << 20))
            break;
        reps *= 4;
    }
    double best = total / reps;
    for (int round = 0; round < 2; ++round) {
        const auto t0 = Clock::now();
        for (long i = 0; i < reps; ++i)
            f();
        best = std::min(best, std::chrono::duration<double>(Clock::now() - t0).count() / reps);
    }
    return best * 1e6;
}

void compareWithPeer()
{
    const int sizes[] = {8, 40, 400, 4000};
    std::mt19937 rng(2028);
    std::vector<BenchPolygon> polygons;
    std::vector<int> sizeOf;
    for (int n : sizes) {
        const int count = n >= 4000 ? 20 : 100;
        for (int i = 0; i < count; ++i) {
            polygons.push_back(i % 2 ? starPolygon(n, rng) : roomPolygon(n, rng));
            sizeOf.push_back(n);
        }
    }
    const trivexbench::PeerFigures peer = trivexbench::timePeer(polygons);
    if (peer.micros.empty())
        std::printf("earcut not measured: %s\n", peer.why.c_str());
    for (int n : sizes) {
        double trivex = 0, earcut = 0, worst = 0;
        int count = 0, failures = 0;
        for (size_t i = 0; i < polygons.size(); ++i) {
            if (sizeOf[i] != n)
                continue;
            const BenchPolygon& p = polygons[i];
            std::vector<Trivex::Vector2> outPoints;
            std::vector<int> outIndices;
            // The call reads the lists only: one copy serves every run, as
            // the peer's input is converted once too.
            Trivex::HoleLists lists = p.lists;
            trivex += perCall([&] {
                outPoints.clear();
                outIndices.clear();
                Trivex::triangulationPolygon(p.points, lists, outPoints, outIndices);
            });
            outPoints.clear();
            outIndices.clear();
            const bool ok = Trivex::triangulationPolygon(p.points, lists, outPoints, outIndices);
            double expected = std::fabs(listArea(p.points, p.lists.at(0)));
            for (const auto& [key, list] : p.lists)
                if (key != 0)
                    expected -= std::fabs(listArea(p.points, list));
            expected /= 2;
            double covered = 0;
            for (size_t t = 0; t + 2 < outIndices.size(); t += 3) {
                const Trivex::Vector2& a = outPoints[outIndices[t]];
                const Trivex::Vector2& b = outPoints[outIndices[t + 1]];
                const Trivex::Vector2& c = outPoints[outIndices[t + 2]];
                covered += std::fabs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2;
            }
            const double difference = std::fabs(covered - expected) / expected;
            worst = std::max(worst, difference);
            failures += !ok || difference > 1e-9;
            if (!peer.micros.empty())
                earcut += peer.micros[i];
            ++count;
        }
        trivex /= count;
        earcut /= count;
        std::printf("polygons %d: trivex %.2f us, earcut %.2f us, ratio %.2f, area difference %.3g, failures %d\n", n,
                    trivex, earcut, earcut > 0 ? trivex / earcut : 0.0, worst, failures);
        std::fflush(stdout);
    }
}

} // namespace

int main(int argc, char** argv)
{
    compareWithPeer();
    if (argc > 1 && std::string(argv[1]) == "--compare-only")
        return 0;
    const int sizes[] = {10, 100, 1000, 10000};
    const int holeCounts[] = {0, 10, 100};
    std::printf("%8s %6s %10s %14s %16s\n", "points", "holes", "triangles", "us/polygon", "triangles/s");
    for (int holes : holeCounts) {
        std::vector<double> logN, logT;
        for (int n : sizes) {
            const Polygon p = makePolygon(n, holes);
            size_t triangles = 0;
            int runs = 0;
            const auto start = std::chrono::steady_clock::now();
            double elapsed = 0;
            do {
                Trivex::HoleLists lists = p.lists;
                std::vector<Trivex::Vector2> outPoints;
                std::vector<int> outIndices;
                Trivex::triangulationPolygon(p.points, lists, outPoints, outIndices);
                triangles = outIndices.size() / 3;
                ++runs;
                elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            } while (elapsed < 0.3 && runs < 1000000);
            const double perPolygon = elapsed / runs;
            std::printf("%8d %6d %10zu %14.2f %16.0f\n", n, holes, triangles, perPolygon * 1e6,
                        triangles / perPolygon);
            logN.push_back(std::log(static_cast<double>(p.points.size())));
            logT.push_back(std::log(perPolygon));
        }
        // Least-squares slope of log(time) over log(points, holes included).
        double mx = 0, my = 0;
        for (size_t i = 0; i < logN.size(); ++i) {
            mx += logN[i];
            my += logT[i];
        }
        mx /= logN.size();
        my /= logN.size();
        double sxy = 0, sxx = 0;
        for (size_t i = 0; i < logN.size(); ++i) {
            sxy += (logN[i] - mx) * (logT[i] - my);
            sxx += (logN[i] - mx) * (logN[i] - mx);
        }
        std::printf("growth exponent (holes %d): %.2f\n", holes, sxy / sxx);
    }
    return 0;
}
