#pragma once

#include "scene3d/physics/ICollisionNode.h"

namespace yake { namespace graphics { class ISceneNode; } }

// A scene node as the collision manager reads it: its name, pose and scale,
// and its first attached entity when that one draws (a stand-in of a missing
// mesh has nothing to collide with).
class SceneCollisionNode : public ICollisionNode
{
public:
    explicit SceneCollisionNode(const yake::graphics::ISceneNode& node) : node_(node) {}

    std::string getName() const override;
    yake::math::Vector3 getPosition() const override;
    yake::math::Quaternion getOrientation() const override;
    yake::math::Vector3 getScale() const override;
    bool getFirstEntity(CollisionEntity& entity) const override;

private:
    const yake::graphics::ISceneNode& node_;
};
