#pragma once

#include "plan2d/PlanFile.h"
#include "plan2d/PlanModel.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

inline int givenWall(PlanModel& plan, float x1, float y1, float x2, float y2, float thickness = 20.f,
                     float height = 175.f)
{
    return plan.addWallBetween({x1, y1}, {x2, y2}, thickness, height);
}

// The plan as its text file: equal texts mean equal walls, corners and openings.
inline std::string planText(const PlanModel& plan)
{
    std::ostringstream out;
    writePlan(plan, out);
    return out.str();
}

using Lines = std::vector<std::string>;

// Every wall as "x1,y1-x2,y2/t", ends ordered, rounded to 0.01, sorted: the
// plan's geometry whatever the ids and the directions.
inline Lines wallLines(const PlanModel& plan)
{
    std::vector<std::string> lines;
    for (const auto& [id, w] : plan.walls()) {
        const PlanCorner a = plan.getCorner(w.corner1);
        const PlanCorner b = plan.getCorner(w.corner2);
        auto r = [](float v) { return std::round(v * 100.f) / 100.f + 0.f; };
        std::ostringstream s;
        float ax = r(a.x), ay = r(a.y), bx = r(b.x), by = r(b.y);
        if (bx < ax || (bx == ax && by < ay)) {
            std::swap(ax, bx);
            std::swap(ay, by);
        }
        s << ax << ',' << ay << '-' << bx << ',' << by << '/' << w.thickness;
        lines.push_back(s.str());
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}
