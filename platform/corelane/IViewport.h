#pragma once

#include "platform/corelane/Color.h"

namespace yake {
namespace graphics {

class ICamera;

// A rectangle of the render target that a camera draws into.
class IViewport
{
public:
    virtual ~IViewport() = default;
    virtual void attachCamera(ICamera* camera) = 0;
    virtual ICamera* getCamera() const = 0;
    virtual void setBackgroundColor(const math::Color& color) = 0;
    virtual math::Color getBackgroundColor() const = 0;
    // Size in pixels.
    virtual int getActualWidth() const = 0;
    virtual int getActualHeight() const = 0;
};

} // namespace graphics
} // namespace yake
