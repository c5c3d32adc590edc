#include "scene3d/IPhysicsEngineMagStandIn.h"

#include "platform/corelane/ISceneNode.h"

bool IPhysicsEngineMag::addEntity(yake::graphics::ISceneNode* node, int shapeType)
{
    if (!node)
        return false;
    types_[node->getName()] = shapeType;
    return true;
}

void IPhysicsEngineMag::removeEntity(yake::graphics::ISceneNode* node, bool)
{
    if (node)
        types_.erase(node->getName());
}

int IPhysicsEngineMag::getShapeType(yake::graphics::ISceneNode* node) const
{
    if (!node)
        return 0;
    auto it = types_.find(node->getName());
    return it == types_.end() ? 0 : it->second;
}
