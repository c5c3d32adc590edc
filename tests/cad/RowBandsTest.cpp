// Work in bands of rows on the kept threads: every row done once, whatever
// the split and with callers on several threads at once.

#include "cad/RowBands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace VorIRI;

namespace {

// Each row's count of calls covering it, over one run.
std::vector<int> coverage(int top, int bottom, int bands)
{
    std::vector<std::atomic<int>> rows(static_cast<std::size_t>(bottom + 1));
    RowBands::run(top, bottom, bands, [&](int from, int to) {
        EXPECT_LT(from, to);
        for (int y = from; y < to; ++y)
            ++rows[static_cast<std::size_t>(y)];
    });
    std::vector<int> counts;
    for (const auto& r : rows)
        counts.push_back(r.load());
    return counts;
}

} // namespace

TEST(RowBands, EveryRowIsDoneOnce)
{
    const struct {
        int top, bottom, bands;
    } cases[] = {{0, 100, 1}, {0, 100, 7}, {13, 14, 5}, {5, 37, 32}, {0, 10, 40}, {3, 3, 4}, {9, 2, 4}, {0, 50, 0}};
    for (const auto& c : cases) {
        const std::vector<int> counts = coverage(c.top, c.bottom, c.bands);
        for (int y = 0; y < static_cast<int>(counts.size()); ++y) {
            const int expected = c.bands > 0 && y >= c.top && y < c.bottom ? 1 : 0;
            EXPECT_EQ(counts[static_cast<std::size_t>(y)], expected)
                << "rows " << c.top << ".." << c.bottom << " in " << c.bands << " bands, row " << y;
        }
    }
    // Callers on several threads at once each get all their rows.
    std::vector<std::thread> callers;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        callers.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                const std::vector<int> counts = coverage(0, 64 + t, 3 + (i + t) % 9);
                for (std::size_t y = 0; y + 1 < counts.size(); ++y)
                    wrong += counts[y] != 1;
            }
        });
    for (std::thread& c : callers)
        c.join();
    EXPECT_EQ(wrong.load(), 0);
}
