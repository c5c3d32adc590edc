#pragma once

#include "platform/corelane/Vector3.h"

#include <string>

// One object a ray met, named by its node.
struct RayHit
{
    yake::math::Vector3 hitPoint;
    yake::math::Vector3 hitNormal;
    std::string entityName;
    float hitFraction = 0;
};
