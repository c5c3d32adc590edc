#pragma once

#include "house3d/CSurfaceMesh.h"

namespace HOUSE3D {

/// One face of a wall's edge box (the top, an end, a jamb, a lintel or a
/// sill), a quad of four positions and two triangles.
class CEdgeSubMesh : public CSurfaceMesh {
public:
    /// Copies the lists and sets region 0 to the face's box.
    CEdgeSubMesh(const std::string& edgeMeshName, int faceNumber, const std::vector<Vec3>& positions,
                 const std::vector<std::uint32_t>& indices);
    /// For a face restored from a house description.
    CEdgeSubMesh();
    ~CEdgeSubMesh() override;

    void createMesh();
    void loadFromDesc(const Tessel::SubMeshData& record);
    void saveToDesc(Tessel::SubMeshData& record) const;

    void setLightMap(const std::string& baseName) override;
    bool containsPoints(std::vector<Vec3>& points) override;

    const std::map<int, CornerBox>& getRegions() const { return regions_; }

protected:
    void prepareBounds() override;
    MaterialDef materialDef() const override;

private:
    std::map<int, CornerBox> regions_;
};

} // namespace HOUSE3D
