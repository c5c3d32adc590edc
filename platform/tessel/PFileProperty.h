#pragma once

#include "platform/tessel/PropertyList.h"
#include "platform/tessel/PropertyMap.h"

#include <string>

namespace Tessel {

// A house plan resource: its name, plan file and keys.
struct PFileProperty {
    std::string name;
    std::string file;
    PropertyMap properties;

    bool operator==(const PFileProperty& o) const
    {
        return name == o.name && file == o.file && properties == o.properties;
    }
    bool operator!=(const PFileProperty& o) const { return !(*this == o); }
};

using PFileList = PropertyList<PFileProperty>;

} // namespace Tessel
