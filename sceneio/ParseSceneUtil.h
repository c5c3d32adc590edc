#pragma once

#include "platform/corelane/Quaternion.h"
#include "platform/corelane/Vector3.h"

#include "sceneio/UnplacedNode.h"

#include <string>

namespace Tessel {
struct HouseSceneInfo;
}

namespace yake {
namespace graphics {
class IEntity;
class ISceneNode;
} // namespace graphics
} // namespace yake

namespace Daz {

// How the port rebuilds a scene: the program creates nodes, entities and the
// house. The port owns the object once it is installed.
class ParseSceneUtil
{
public:
    virtual ~ParseSceneUtil() = default;
    // A node of that name at that place; null when none was made.
    virtual yake::graphics::ISceneNode* createSceneNode(const std::string& name,
                                                        const yake::math::Vector3& position,
                                                        const yake::math::Quaternion& orientation) = 0;
    // An entity of the mesh, baked or not; null when none was made.
    virtual yake::graphics::IEntity* createEntity(const std::string& meshName, bool baked) = 0;
    virtual void createHouse(const Tessel::HouseSceneInfo& house) = 0;
    virtual void attachEntity(yake::graphics::ISceneNode* node, yake::graphics::IEntity* entity) = 0;
    // A stored node that cannot be placed (reason says why): nothing of it is
    // made; the program keeps it to give it back when it saves.
    virtual void keepUnplacedNode(const UnplacedNode& node, const std::string& reason)
    {
        (void)node;
        (void)reason;
    }
};

} // namespace Daz
