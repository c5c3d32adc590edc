// House build speed: grid plans of 10, 100 and 400 rooms, one door per
// room. Prints the milliseconds to build the house model from the plan
// (walls, room search, floors and ceilings, normals, wall and edge meshes;
// geometry only, no engine) and the growth exponent of the time against
// the number of rooms.
#include "house3d/CHouse.h"
#include "house3d/GridPlan.h"
#include "platform/win/MessageBox.h"
#include "plan2d/PlanModel.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

double buildOnce(const PlanModel& plan, size_t& rooms, size_t& walls)
{
    const auto start = std::chrono::steady_clock::now();
    HOUSE3D::CHouse house(plan, plan.outlines());
    house.buildFromPlan();
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    rooms = house.getRooms().size();
    walls = house.getWalls().size();
    return ms;
}

} // namespace

int main()
{
    size_t messages = 0;
    win::setMessageBoxFunction([&messages](const std::string&, const std::string&, int) {
        ++messages;
        return win::IDOK;
    });

    const int grids[][2] = {{2, 5}, {10, 10}, {20, 20}};
    std::vector<double> logN, logT;
    std::printf("%8s %8s %8s %12s\n", "rooms", "found", "walls", "build ms");
    for (const auto& g : grids) {
        const PlanModel plan = HOUSE3D::makeGrid(g[0], g[1]);
        size_t rooms = 0, walls = 0;
        // The best of a few runs, for a figure free of one-off noise.
        double best = buildOnce(plan, rooms, walls);
        for (int run = 0; run < 4; ++run)
            best = std::min(best, buildOnce(plan, rooms, walls));
        const int n = g[0] * g[1];
        std::printf("%8d %8zu %8zu %12.2f\n", n, rooms, walls, best);
        logN.push_back(std::log(static_cast<double>(n)));
        logT.push_back(std::log(best));
    }
    // Least-squares slope of log(time) over log(rooms).
    double mx = 0, my = 0;
    for (size_t i = 0; i < logN.size(); ++i) {
        mx += logN[i];
        my += logT[i];
    }
    mx /= static_cast<double>(logN.size());
    my /= static_cast<double>(logN.size());
    double sxy = 0, sxx = 0;
    for (size_t i = 0; i < logN.size(); ++i) {
        sxy += (logN[i] - mx) * (logT[i] - my);
        sxx += (logN[i] - mx) * (logN[i] - mx);
    }
    std::printf("growth exponent: %.2f\n", sxy / sxx);
    std::printf("messages: %zu\n", messages);
    return 0;
}
