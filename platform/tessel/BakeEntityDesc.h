#pragma once

#include <string>
#include <vector>

namespace Tessel {

// A baked entity as the scene description records it: its meshes and, per
// baked material, the light map the bake gave it.
struct BakeEntityDesc {
    struct MaterialDesc {
        std::string name;                      // the baked material's name
        std::string materialFile;              // the material script
        std::vector<std::string> textureNames;
        std::string lightMapTexture;
        std::string lightMapTexture2;          // the light-map name again
        int lightMapTexCoordSet = 0;

        bool operator==(const MaterialDesc& o) const
        {
            return name == o.name && materialFile == o.materialFile && textureNames == o.textureNames
                && lightMapTexture == o.lightMapTexture && lightMapTexture2 == o.lightMapTexture2
                && lightMapTexCoordSet == o.lightMapTexCoordSet;
        }
        bool operator!=(const MaterialDesc& o) const { return !(*this == o); }
    };

    std::string entityName;
    std::string meshName;
    std::string bakedMeshName;
    std::string sourceMeshName;
    int id = 0;
    std::vector<MaterialDesc> materials;

    bool operator==(const BakeEntityDesc& o) const
    {
        return entityName == o.entityName && meshName == o.meshName && bakedMeshName == o.bakedMeshName
            && sourceMeshName == o.sourceMeshName && id == o.id && materials == o.materials;
    }
    bool operator!=(const BakeEntityDesc& o) const { return !(*this == o); }
};

} // namespace Tessel
