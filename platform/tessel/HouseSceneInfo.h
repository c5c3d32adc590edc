#pragma once

#include "platform/tessel/SubMeshData.h"

#include <deque>
#include <string>

namespace Tessel {

// The house description of a scene: one SubMeshData record per house mesh,
// in the order the house wrote them, and two names. The house writes its
// name into both; the resource library reads them as the plan name and the
// plan file. Both are stored exactly as given.
struct HouseSceneInfo {
    std::string planName;             // the house's name; the one read back on load
    std::string planFile;             // the house's name again (plan file to the library)
    std::deque<SubMeshData> subMeshes; // owned records; appending keeps references valid

    // Appends an empty record and returns it for the caller to fill.
    SubMeshData& addSubMeshData()
    {
        subMeshes.emplace_back();
        return subMeshes.back();
    }

    void clear()
    {
        planName.clear();
        planFile.clear();
        subMeshes.clear();
    }

    bool operator==(const HouseSceneInfo& o) const
    {
        return planName == o.planName && planFile == o.planFile && subMeshes == o.subMeshes;
    }
    bool operator!=(const HouseSceneInfo& o) const { return !(*this == o); }
};

} // namespace Tessel
