#pragma once

// A graphics system whose world is a RecordingWorld the test holds. Register
// it under a name and have the scene start graphics with that creator.

#include "platform/corelane/IGraphicsSystem.h"
#include "tests/support/RecordingWorld.h"

#include <memory>
#include <string>

namespace recording {

class RecordingGraphicsSystem : public yake::graphics::IGraphicsSystem
{
public:
    explicit RecordingGraphicsSystem(std::shared_ptr<RecordingWorld> world) : world(std::move(world)) {}

    std::shared_ptr<yake::graphics::IWorld> createWorld(const yake::graphics::WorldOptions& o) override
    {
        options = o;
        world->width = o.width;
        world->height = o.height;
        return world;
    }

    // Registers a creator of this system over world under name; removed by the destructor.
    struct Registration
    {
        Registration(const std::string& name, std::shared_ptr<RecordingWorld> world) : name(name)
        {
            yake::graphics::IGraphicsSystem::getRegistry().addCreator(
                name, [world] { return std::make_shared<RecordingGraphicsSystem>(world); });
        }
        ~Registration() { yake::graphics::IGraphicsSystem::getRegistry().removeCreator(name); }
        std::string name;
    };

    std::shared_ptr<RecordingWorld> world;
    yake::graphics::WorldOptions options;
};

} // namespace recording
