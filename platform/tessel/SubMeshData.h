#pragma once

#include "platform/tessel/Point3.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Tessel {

// The stored form of one house mesh: its finished triangles, texture settings
// and light-map data under the mesh's '/'-path name.
struct SubMeshData {
    std::vector<Point3> positions;          // vertices in scene coordinates
    std::vector<std::uint32_t> indices;     // three per triangle
    std::vector<Point2> lightMapCoords;     // texture-coordinate set 1, one per vertex
    int flag = 0;                           // writers set 1
    std::string name;                       // the mesh's path name (also its material)
    std::string lightMapName;
    std::string lightMapName2;
    std::string textureName;
    std::string textureName2;
    std::string spareText;
    std::string spareText2;
    float uRepeat = 0.0f;
    float vRepeat = 0.0f;
    float rotation = 0.0f;                  // degrees
    float uOffset = 0.0f;
    float vOffset = 0.0f;
    std::map<int, Point3> firstCorners;     // region or opening-box minimum corners by key
    std::map<int, Point3> secondCorners;    // the matching maximum corners
    std::map<int, Point3> rawFirstCorners;  // wall faces: openings' first corners as held
    std::map<int, Point3> rawSecondCorners; // wall faces: openings' second corners

    bool operator==(const SubMeshData& o) const
    {
        return positions == o.positions && indices == o.indices && lightMapCoords == o.lightMapCoords
            && flag == o.flag && name == o.name && lightMapName == o.lightMapName
            && lightMapName2 == o.lightMapName2 && textureName == o.textureName
            && textureName2 == o.textureName2 && spareText == o.spareText && spareText2 == o.spareText2
            && uRepeat == o.uRepeat && vRepeat == o.vRepeat && rotation == o.rotation
            && uOffset == o.uOffset && vOffset == o.vOffset && firstCorners == o.firstCorners
            && secondCorners == o.secondCorners && rawFirstCorners == o.rawFirstCorners
            && rawSecondCorners == o.rawSecondCorners;
    }
    bool operator!=(const SubMeshData& o) const { return !(*this == o); }
};

} // namespace Tessel
