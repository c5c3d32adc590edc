#pragma once

#include "platform/corelane/Quaternion.h"
#include "platform/corelane/Vector3.h"
#include "scene3d/physics/CollisionEntity.h"

#include <string>

// What the collision manager reads of a scene node: its unique name, its pose
// and scale, and its first attached entity. The scene implements it over its
// graphics nodes; tests and tools over plain values.
class ICollisionNode
{
public:
    virtual ~ICollisionNode() = default;
    virtual std::string getName() const = 0;
    virtual yake::math::Vector3 getPosition() const = 0;
    virtual yake::math::Quaternion getOrientation() const = 0;
    virtual yake::math::Vector3 getScale() const = 0;
    // The node's first attached entity; false when it carries none.
    virtual bool getFirstEntity(CollisionEntity& entity) const = 0;
};
