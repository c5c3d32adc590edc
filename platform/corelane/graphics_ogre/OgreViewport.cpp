/*
 * Keeps a viewport's camera and background colour and passes each to the engine viewport when
 * there is one; with no engine viewport the setters only store their values and both sizes read 0.
 */
#include "platform/corelane/graphics_ogre/OgreViewport.h"

#include "platform/corelane/ICamera.h"
#include "platform/corelane/graphics_ogre/OgreMaths.h"

#include <Ogre.h>

namespace yake {
namespace graphics {
namespace ogre {

void OgreViewport::attachCamera(ICamera* camera)
{
    mCamera = camera;
    // A camera without an engine camera is still stored, so getCamera returns it.
    if (mViewport && camera && camera->getEngineCamera())
        mViewport->setCamera(camera->getEngineCamera());
}

void OgreViewport::setBackgroundColor(const math::Color& color)
{
    mBackground = color;
    if (mViewport)
        mViewport->setBackgroundColour(toOgre(color));
}

int OgreViewport::getActualWidth() const
{
    return mViewport ? mViewport->getActualWidth() : 0;
}

int OgreViewport::getActualHeight() const
{
    return mViewport ? mViewport->getActualHeight() : 0;
}

} // namespace ogre
} // namespace graphics
} // namespace yake
