#pragma once

#include "platform/corelane/Vector3.h"

#include <string>

// What the collision layer reads of a graphics entity: its mesh name (the
// converter reads the mesh's triangles under it), its local bounding box and
// its bounding radius.
struct CollisionEntity
{
    std::string meshName;
    yake::math::Vector3 boxCentre;
    yake::math::Vector3 boxSize;
    float boundingRadius = 0;
};
