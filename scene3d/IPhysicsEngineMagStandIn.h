#pragma once

// No-op collision manager with the collision manager's interface, until the
// real one (scene3d/physics) is linked in: nothing collides and no ray hits.

#include "platform/corelane/Vector3.h"

#include <unordered_map>
#include <string>

namespace yake { namespace graphics { class ISceneNode; } }

class IPhysicsEngineMag
{
public:
    IPhysicsEngineMag(float, float, float, float, float, float) {}

    bool addEntity(yake::graphics::ISceneNode* node, int shapeType);
    void removeEntity(yake::graphics::ISceneNode* node, bool dropCachedMesh);
    // The shape type the node was added with; 0 when it was not.
    int getShapeType(yake::graphics::ISceneNode* node) const;

private:
    std::unordered_map<std::string, int> types_;
};
