#pragma once

#include "platform/corelane/IViewport.h"

namespace Ogre {
class Viewport;
}

namespace yake {
namespace graphics {
namespace ogre {

// A viewport over an Ogre::Viewport; without a render target (headless) it
// only keeps its settings.
class OgreViewport : public IViewport
{
public:
    explicit OgreViewport(Ogre::Viewport* viewport) : mViewport(viewport) {}

    void attachCamera(ICamera* camera) override;
    ICamera* getCamera() const override { return mCamera; }
    void setBackgroundColor(const math::Color& color) override;
    math::Color getBackgroundColor() const override { return mBackground; }
    int getActualWidth() const override;
    int getActualHeight() const override;

    Ogre::Viewport* engineViewport() const { return mViewport; }

private:
    Ogre::Viewport* mViewport;
    ICamera* mCamera = nullptr;
    math::Color mBackground;
};

} // namespace ogre
} // namespace graphics
} // namespace yake
