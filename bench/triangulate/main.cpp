// Triangulation speed: polygons of 10 to 10,000 outline points with 0, 10 and
// 100 square holes. Prints triangles per second per size and the growth
// exponent of the time per polygon against the point count.
#include "platform/trivex/Triangulation.h"

#include <chrono>
#include <cmath>
#include <cstdio>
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

} // namespace

int main()
{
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
