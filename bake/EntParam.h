#pragma once

#include <OgreQuaternion.h>
#include <OgreVector.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Ogre {
class Entity;
}

namespace bake {

/// One entity handed to the baker: where it stands, which live entity's mesh
/// is baked, and the names its rebuilt mesh, materials and light maps carry.
class EntParam {
public:
    /// Names of one submesh; a submesh takes the record whose index is its own.
    struct SubMeshRecord {
        int index = 0;
        std::string name; // not read by the baker
        std::string newMaterialName;
        std::string lightMapName;
    };

    EntParam() = default;

    Ogre::Vector3 position = Ogre::Vector3::ZERO;
    Ogre::Quaternion orientation = Ogre::Quaternion::IDENTITY;
    float scale = 1.0f;
    std::uintptr_t word = 0; // the caller's own handle; copied, never read
    Ogre::Entity* entity = nullptr;
    std::map<std::string, std::string> params;
    std::string name;
    std::vector<SubMeshRecord> subMeshes;
    std::uint32_t keepMesh = 0;
    std::uint8_t ownMap = 0;
};

} // namespace bake
