#pragma once

#include "platform/tessel/MaterialProperty.h"
#include "platform/tessel/PropertyList.h"
#include "platform/tessel/PropertyMap.h"

#include <string>

namespace Tessel {

// A model resource: its name, mesh file, keys, materials and render description.
struct MeshProperty {
    std::string name;
    std::string file; // the mesh file
    PropertyMap properties;
    MaterialList materials;
    std::string renderName;     // first render string of the mesh description
    std::string renderDescFile; // the render description file

    bool operator==(const MeshProperty& o) const
    {
        return name == o.name && file == o.file && properties == o.properties && materials == o.materials
            && renderName == o.renderName && renderDescFile == o.renderDescFile;
    }
    bool operator!=(const MeshProperty& o) const { return !(*this == o); }
};

using MeshList = PropertyList<MeshProperty>;

} // namespace Tessel
