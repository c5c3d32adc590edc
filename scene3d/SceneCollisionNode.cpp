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
    const auto entities = node_.getAttachedEntities();
    if (entities.empty() || !entities.front())
        return false;
    const yake::graphics::IEntity& e = *entities.front();
    entity.meshName = e.getMeshName();
    entity.boxCentre = e.getBoundingBoxCentre();
    entity.boxSize = e.getBoundingBoxSize();
    entity.boundingRadius = e.getBoundingRadius();
    return true;
}
