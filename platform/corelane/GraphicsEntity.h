#pragma once

#include <string>

namespace yake {
namespace graphics {

// Base of the named objects of a graphics world.
class GraphicsEntity
{
public:
    virtual ~GraphicsEntity() = default;
    // The name the object was created with.
    virtual std::string getName() const = 0;
};

} // namespace graphics
} // namespace yake
