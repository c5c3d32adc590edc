#pragma once

#include "platform/tessel/PropertyList.h"
#include "platform/tessel/PropertyMap.h"

#include <string>

namespace Tessel {

// A texture of a material: its name, file and keys.
struct TextureProperty {
    std::string name;
    std::string file;
    PropertyMap properties;

    bool operator==(const TextureProperty& o) const
    {
        return name == o.name && file == o.file && properties == o.properties;
    }
    bool operator!=(const TextureProperty& o) const { return !(*this == o); }
};

using TextureList = PropertyList<TextureProperty>;

} // namespace Tessel
