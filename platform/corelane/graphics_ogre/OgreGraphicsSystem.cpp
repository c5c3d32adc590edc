/*
 * Creates the Ogre world. A static object's constructor and destructor keep this system registered
 * under "ogre" in the IGraphicsSystem registry while the library stays loaded.
 */
#include "platform/corelane/graphics_ogre/OgreGraphicsSystem.h"

#include "platform/corelane/graphics_ogre/GraphicsLog.h"
#include "platform/corelane/graphics_ogre/OgreWorld.h"

namespace yake {
namespace graphics {
namespace ogre {

std::shared_ptr<IWorld> OgreGraphicsSystem::createWorld(const WorldOptions& options)
{
    // mWorld is a weak pointer, so a world blocks a new one only while some caller still holds it.
    // Once it is released, another world can be made.
    if (!mWorld.expired()) {
        logError("the graphics system has a world already");
        return nullptr;
    }
    auto world = std::make_shared<OgreWorld>();
    std::string error;
    // A world that fails to start is dropped here and mWorld stays unset.
    if (!world->start(options, error)) {
        logError("graphics world (" + options.mode + ") not started: " + error);
        return nullptr;
    }
    mWorld = world;
    return world;
}

namespace {

// Loading the plug-in registers its creator; unloading takes it away.
struct Registration
{
    Registration()
    {
        IGraphicsSystem::getRegistry().addCreator("ogre", [] { return std::make_shared<OgreGraphicsSystem>(); });
    }
    ~Registration() { IGraphicsSystem::getRegistry().removeCreator("ogre"); }
};

const Registration registration;

} // namespace

} // namespace ogre
} // namespace graphics
} // namespace yake
