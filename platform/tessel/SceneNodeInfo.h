#pragma once

#include "platform/tessel/Point3.h"

#include <string>
#include <vector>

namespace Tessel {

// One scene node of a scene document with the entities attached to it.
struct SceneNodeInfo {
    // An orientation quaternion, w first.
    struct Orientation {
        float w = 1.0f;
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;

        bool operator==(const Orientation& o) const { return w == o.w && x == o.x && y == o.y && z == o.z; }
        bool operator!=(const Orientation& o) const { return !(*this == o); }
    };

    // One entity attached to the node.
    struct EntityInfo {
        std::string entityName;
        std::string meshName;
        bool baked = false;
        int bakeId = 0; // matches BakeEntityDesc::id in the scene description

        bool operator==(const EntityInfo& o) const
        {
            return entityName == o.entityName && meshName == o.meshName && baked == o.baked && bakeId == o.bakeId;
        }
        bool operator!=(const EntityInfo& o) const { return !(*this == o); }
    };

    Point3 position;
    Orientation orientation;
    std::string name;
    float scale = 1.0f; // uniform
    std::vector<EntityInfo> entities;

    bool operator==(const SceneNodeInfo& o) const
    {
        return position == o.position && orientation == o.orientation && name == o.name && scale == o.scale
            && entities == o.entities;
    }
    bool operator!=(const SceneNodeInfo& o) const { return !(*this == o); }
};

} // namespace Tessel
