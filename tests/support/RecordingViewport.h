/*
 * Holds a camera, a background colour and a size for tests. The size reads 800 by 600 unless a
 * test sets the public fields directly, since no method here changes it.
 */
#pragma once

// A viewport of the recording graphics world.

#include "platform/corelane/IViewport.h"

namespace recording {

class RecordingViewport : public yake::graphics::IViewport
{
public:
    void attachCamera(yake::graphics::ICamera* c) override { camera = c; }
    yake::graphics::ICamera* getCamera() const override { return camera; }
    void setBackgroundColor(const yake::math::Color& c) override { background = c; }
    yake::math::Color getBackgroundColor() const override { return background; }
    int getActualWidth() const override { return width; }
    int getActualHeight() const override { return height; }

    yake::graphics::ICamera* camera = nullptr;
    yake::math::Color background;
    int width = 800, height = 600;
};

} // namespace recording
