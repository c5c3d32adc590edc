#pragma once

// No-op collision manager with the collision manager's interface, until the
// real one (scene3d/physics) is linked in: nothing collides and no ray hits.
// The scene hands nodes to it in one place (I3DSceneDraw::addToCollision).

#include <string>
#include <unordered_map>

namespace yake { namespace graphics { class ISceneNode; } }

class IPhysicsEngineMag
{
public:
    IPhysicsEngineMag(float, float, float, float, float, float) {}

    bool addEntity(const yake::graphics::ISceneNode& node, int shapeType);
    void removeEntity(const std::string& nodeName, bool dropCachedMesh);
    // The shape type the node was added with; 0 when it was not.
    int getShapeType(const std::string& nodeName);

private:
    std::unordered_map<std::string, int> types_;
};
