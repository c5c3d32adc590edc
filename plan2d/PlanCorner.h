#pragma once

#include <vector>

// One wall ending at a corner, with the wall's far end as it was when linked;
// the far end only orders the links.
struct CornerLink
{
    int wallId = -1;
    float x = 0.f;
    float y = 0.f;
};

// A corner and the walls that end there, in angular order from the first link.
struct PlanCorner
{
    int id = -1;
    std::vector<CornerLink> links;
    float x = 0.f;
    float y = 0.f;
};
