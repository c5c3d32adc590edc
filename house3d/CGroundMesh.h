#pragma once

#include "house3d/CSurfaceMesh.h"
#include "platform/trivex/Triangulation.h"

namespace HOUSE3D {

/// The floor or the ceiling of a room: the room's outline and holes,
/// triangulated and lifted to the mesh's height. A floor carries a blank
/// "rendertexture" unit for the floor reflection.
class CGroundMesh : public CSurfaceMesh {
public:
    CGroundMesh(int roomId, bool floor);
    /// For a floor or ceiling restored from a house description.
    CGroundMesh();
    ~CGroundMesh() override;

    /// Points are plan (x, z) pairs; lists index them (key 0 the outline,
    /// keys 1 onward the holes, each closed). A floor reverses every list.
    void setOutline(const std::vector<std::pair<double, double>>& points, const Trivex::HoleLists& lists,
                    double height);
    void createMesh();
    void loadMeshData(const Tessel::SubMeshData& record);
    void exportMeshData(Tessel::SubMeshData& record) const;

    void setLightMap(const std::string& baseName) override;
    bool containsPoints(std::vector<Vec3>&) override { return false; }

    bool isFloor() const { return floor_; }
    const Trivex::HoleLists& getIndexLists() const { return lists_; }

protected:
    void prepareBounds() override;
    MaterialDef materialDef() const override;

private:
    [[maybe_unused]] int roomId_ = 0;
    bool floor_ = true;
    std::vector<Vec3> inputPoints_;
    Trivex::HoleLists lists_;
};

} // namespace HOUSE3D
