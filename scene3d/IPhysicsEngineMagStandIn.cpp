/*
 * Keeps the shape type of each added node by its name until the node is removed.
 */
#include "scene3d/IPhysicsEngineMagStandIn.h"

#include "platform/corelane/ISceneNode.h"

bool IPhysicsEngineMag::addEntity(const yake::graphics::ISceneNode& node, int shapeType)
{
    // Adding the same name again replaces its earlier shape type.
    types_[node.getName()] = shapeType;
    return true;
}

void IPhysicsEngineMag::removeEntity(const std::string& nodeName, bool)
{
    types_.erase(nodeName);
}

int IPhysicsEngineMag::getShapeType(const std::string& nodeName)
{
    auto it = types_.find(nodeName);
    return it == types_.end() ? 0 : it->second;
}
