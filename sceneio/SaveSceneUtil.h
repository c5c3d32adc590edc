#pragma once

#include "sceneio/UnplacedNode.h"

#include <vector>

namespace Tessel {
struct HouseSceneInfo;
}

namespace yake {
namespace graphics {
class ISceneNode;
} // namespace graphics
} // namespace yake

namespace Daz {

// How the port reads the running scene when it saves. The port owns the
// object once it is installed.
class SaveSceneUtil
{
public:
    virtual ~SaveSceneUtil() = default;
    // The nodes of all models, in the order they are to be stored.
    virtual std::vector<yake::graphics::ISceneNode*> getAllSceneNodes() = 0;
    // Fills house from the current house; false when there is none.
    virtual bool getHouse(Tessel::HouseSceneInfo& house) = 0;
    // The stored nodes kept unplaced since the scene was opened, stored after the others as they were read.
    virtual std::vector<UnplacedNode> getUnplacedNodes() { return {}; }
};

} // namespace Daz
