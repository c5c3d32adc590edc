#pragma once

#include "house3d/CHouse.h"
#include "plan2d/PlanModel.h"
#include "plan2d/WallOutline.h"

#include <vector>
#include <memory>

// A wall of a plan given in code: centre line from (x1, y1) to (x2, y2).
struct GivenWall {
    float x1, y1, x2, y2;
};

inline constexpr float kMetre = PlanModel::kUnitsPerMetre;

// A plan of walls 12 thick and 280 high.
inline PlanModel givenPlan(const std::vector<GivenWall>& walls, float thickness = 12.0f)
{
    PlanModel plan;
    for (const GivenWall& w : walls)
        plan.addWallBetween({w.x1, w.y1}, {w.x2, w.y2}, thickness, 280.0f);
    return plan;
}


// The house of a plan, built through every step as the house manager runs them.
inline std::unique_ptr<HOUSE3D::CHouse> givenHouse(PlanModel& plan, HOUSE3D::IHouseMeshBackend* backend = nullptr)
{
    rebuildWallOutlines(plan);
    auto house = std::make_unique<HOUSE3D::CHouse>(plan, plan.outlines(), backend);
    house->buildRooms();
    house->countWallRooms();
    house->computeOuterNormals();
    house->orientWalls();
    house->buildWallMeshes();
    return house;
}
