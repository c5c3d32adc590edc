#pragma once

#include "scene3d/physics/ICollisionNode.h"

// A node of plain values with at most one entity: the headless stand-in for
// a graphics node that tests, tools and benchmarks place and move.
class PlainCollisionNode : public ICollisionNode
{
public:
    PlainCollisionNode() = default;
    PlainCollisionNode(const std::string& name, const CollisionEntity& entity) : name(name), entity(entity), hasEntity(true) {}

    std::string getName() const override { return name; }
    yake::math::Vector3 getPosition() const override { return position; }
    yake::math::Quaternion getOrientation() const override { return orientation; }
    yake::math::Vector3 getScale() const override { return scale; }
    bool getFirstEntity(CollisionEntity& out) const override
    {
        if (hasEntity)
            out = entity;
        return hasEntity;
    }

    std::string name;
    yake::math::Vector3 position;
    yake::math::Quaternion orientation;
    yake::math::Vector3 scale = yake::math::Vector3::UNIT_SCALE;
    CollisionEntity entity;
    bool hasEntity = false;
};
