#pragma once

#include "platform/corelane/IGraphicsSystem.h"

#include <memory>

namespace yake {
namespace graphics {
namespace ogre {

// The OGRE graphics system: it makes the one world of the process.
class OgreGraphicsSystem : public IGraphicsSystem
{
public:
    std::shared_ptr<IWorld> createWorld(const WorldOptions& options) override;

private:
    std::weak_ptr<IWorld> mWorld;
};

} // namespace ogre
} // namespace graphics
} // namespace yake
