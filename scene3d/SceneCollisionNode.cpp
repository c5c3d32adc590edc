/*
 * Reads name, pose and scale from the wrapped node at each call, so the collision manager sees the
 * node's current values.
 */
#include "scene3d/SceneCollisionNode.h"

#include "platform/corelane/IEntity.h"
#include "platform/corelane/ISceneNode.h"

std::string SceneCollisionNode::getName() const
{
    return node_.getName();
}

yake::math::Vector3 SceneCollisionNode::getPosition() const
{
    return node_.getPosition();
}

yake::math::Quaternion SceneCollisionNode::getOrientation() const
{
    return node_.getOrientation();
}

yake::math::Vector3 SceneCollisionNode::getScale() const
{
    return node_.getScale();
}

bool SceneCollisionNode::getFirstEntity(CollisionEntity& entity) const
{
    const std::vector<yake::graphics::IEntity*> attached = node_.getAttachedEntities();
    // Only the first attached entity is looked at. If it has no bounds, the result is false even
    // when later entities have bounds, and entity is left untouched.
    if (attached.empty() || !attached.front()->hasBounds())
        return false;
    const yake::graphics::IEntity& first = *attached.front();
    entity.meshName = first.getMeshName();
    entity.boxCentre = first.getBoundingBoxCentre();
    entity.boxSize = first.getBoundingBoxSize();
    entity.boundingRadius = first.getBoundingRadius();
    return true;
}
