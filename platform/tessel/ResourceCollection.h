#pragma once

#include "platform/tessel/House.h"
#include "platform/tessel/MeshProperty.h"
#include "platform/tessel/PFileProperty.h"
#include "platform/tessel/PicProperty.h"
#include "platform/tessel/PropertyMap.h"

#include <string>

namespace Tessel {

// Everything the resource library reads out of one description (and, for a
// scene, out of the documents it refers to): the resource's records by kind,
// its own keys, its scene document and its house.
struct ResourceCollection {
    PicList picList;
    MeshList meshList;
    PFileList pFileList;
    PropertyMap properties; // the description's own keys (scene descriptions)
    std::string sceneFile;  // the scene document of a scene resource
    House house;

    void clear()
    {
        picList.clear();
        meshList.clear();
        pFileList.clear();
        properties.clear();
        sceneFile.clear();
        house = House();
    }

    bool operator==(const ResourceCollection& o) const
    {
        return picList == o.picList && meshList == o.meshList && pFileList == o.pFileList
            && properties == o.properties && sceneFile == o.sceneFile && house == o.house;
    }
    bool operator!=(const ResourceCollection& o) const { return !(*this == o); }
};

} // namespace Tessel
