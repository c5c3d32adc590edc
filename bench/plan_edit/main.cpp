// Draws one wall across generated grid plans of 100, 1,000 and 5,000 walls and
// merges it, as the plan editor does after every drawn wall. Prints the mean
// time of one merge per size and the growth exponent of time over walls.
#include "plan2d/PlanModel.h"
#include "plan2d/WallMerger.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

constexpr float kCell = 100.f;

struct Grid
{
    PlanModel plan;
    int columns = 0;
    int rows = 0;
};

// A square-ish grid of rooms, built row by row until it holds `walls` walls;
// every horizontal wall carries a window.
Grid makeGrid(int walls)
{
    Grid g;
    g.columns = static_cast<int>(std::ceil(std::sqrt(walls / 2.0)));
    int added = 0;
    auto add = [&](float x1, float y1, float x2, float y2, bool window) {
        if (added >= walls)
            return;
        const int id = g.plan.addWallBetween({x1, y1}, {x2, y2}, 20.f, 175.f);
        if (window) {
            PlanWindow* w = g.plan.addWindowRecord(id, (x1 + x2) / 2, y1, 40.f, 20.f, 1.f, 0.f);
            w->height = 60.f;
            w->sill = 80.f;
        }
        ++added;
    };
    for (int r = 0; added < walls; ++r) {
        for (int c = 0; c < g.columns; ++c)
            add(c * kCell, r * kCell, (c + 1) * kCell, r * kCell, true);
        for (int c = 0; c <= g.columns; ++c)
            add(c * kCell, r * kCell, c * kCell, (r + 1) * kCell, false);
        g.rows = r + 1;
    }
    return g;
}

// Mean milliseconds of one merge of a wall drawn across the middle of the grid.
double timeMerge(const Grid& g, int& wallsAfter)
{
    using Clock = std::chrono::steady_clock;
    const float y = (g.rows / 2) * kCell + kCell / 2;
    double total = 0;
    int runs = 0;
    while (runs < 5 || (total < 1.0 && runs < 1000)) {
        PlanModel plan = g.plan;
        const int drawn = plan.addWallBetween({-kCell / 2, y}, {g.columns * kCell + kCell / 2, y}, 20.f, 175.f);
        const auto start = Clock::now();
        WallMerger merger;
        merger.mergeWall(drawn, plan);
        total += std::chrono::duration<double>(Clock::now() - start).count();
        wallsAfter = static_cast<int>(plan.walls().size());
        ++runs;
    }
    return total / runs * 1000.0;
}

} // namespace

int main()
{
    const int sizes[] = {100, 1000, 5000};
    std::vector<double> logN, logT;
    for (int n : sizes) {
        const Grid grid = makeGrid(n);
        int after = 0;
        const double ms = timeMerge(grid, after);
        std::printf("walls %d: %.3g ms per merge\n", n, ms);
        std::fprintf(stderr, "  (grid %dx%d, %d walls after the merge)\n", grid.columns, grid.rows, after);
        logN.push_back(std::log(static_cast<double>(n)));
        logT.push_back(std::log(ms));
    }
    // Least-squares slope of log(time) over log(walls).
    double mn = 0, mt = 0;
    for (std::size_t i = 0; i < logN.size(); ++i) {
        mn += logN[i];
        mt += logT[i];
    }
    mn /= static_cast<double>(logN.size());
    mt /= static_cast<double>(logT.size());
    double num = 0, den = 0;
    for (std::size_t i = 0; i < logN.size(); ++i) {
        num += (logN[i] - mn) * (logT[i] - mt);
        den += (logN[i] - mn) * (logN[i] - mn);
    }
    std::printf("growth exponent: %.2f\n", num / den);
    return 0;
}
