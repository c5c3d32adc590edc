#pragma once

#include "platform/tessel/PropertyList.h"
#include "platform/tessel/PropertyMap.h"
#include "platform/tessel/TextureProperty.h"

#include <string>

namespace Tessel {

// A material of a model: its name, material script and textures.
struct MaterialProperty {
    std::string name;
    std::string file; // the material script
    PropertyMap properties;
    TextureList textures;

    bool operator==(const MaterialProperty& o) const
    {
        return name == o.name && file == o.file && properties == o.properties && textures == o.textures;
    }
    bool operator!=(const MaterialProperty& o) const { return !(*this == o); }
};

using MaterialList = PropertyList<MaterialProperty>;

} // namespace Tessel
