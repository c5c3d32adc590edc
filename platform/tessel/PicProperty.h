#pragma once

#include "platform/tessel/PropertyList.h"
#include "platform/tessel/PropertyMap.h"

#include <string>

namespace Tessel {

// A picture resource: its name, picture file and keys.
struct PicProperty {
    std::string name;
    std::string file;
    PropertyMap properties;

    bool operator==(const PicProperty& o) const
    {
        return name == o.name && file == o.file && properties == o.properties;
    }
    bool operator!=(const PicProperty& o) const { return !(*this == o); }
};

using PicList = PropertyList<PicProperty>;

} // namespace Tessel
