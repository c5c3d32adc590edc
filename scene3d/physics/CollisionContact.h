#pragma once

#include "platform/corelane/Vector3.h"

#include <string>
#include <vector>

// Two objects in contact, named by their nodes, with the contact points in world space.
struct CollisionContact
{
    std::string entityNameA;
    std::string entityNameB;
    std::vector<yake::math::Vector3> points;
};
