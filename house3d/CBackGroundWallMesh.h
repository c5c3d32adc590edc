#pragma once

#include "house3d/CSurfaceMesh.h"

namespace HOUSE3D {

/// A background-wall panel: a rectangle cut out of a wall face, covering the
/// polygons the wall cutting gives it, drawn over the face with a depth bias
/// that grows with its index. Shows "BlackWall.JPG" until it gets a texture.
class CBackGroundWallMesh : public CSurfaceMesh {
public:
    /// Orders the corners and triangulates the outline; no engine objects.
    CBackGroundWallMesh(int wallId, int faceIndex, int panelIndex, const PanelOutline& outline, float x1,
                        float y1, float z1, float x2, float y2, float z2);
    /// For a panel restored from a house description.
    CBackGroundWallMesh();
    ~CBackGroundWallMesh() override;

    void createMesh();
    void loadFromDesc(const Tessel::SubMeshData& record);
    void saveToDesc(Tessel::SubMeshData& record) const;

    void setLightMap(const std::string& baseName) override;
    bool containsPoints(std::vector<Vec3>& points) override;

    const Vec3& getMinCorner() const { return min_; }
    const Vec3& getMaxCorner() const { return max_; }

protected:
    int texturePass() const override { return wallTexturePass(); }
    void prepareBounds() override {}
    MaterialDef materialDef() const override;

private:
    /// Orders two corners into the minimum and maximum corner and sets the mode.
    void setCorners(const Vec3& c1, const Vec3& c2);
    Vec3 liftToPanel(double u, double y) const;

    [[maybe_unused]] int wallId_ = 0;
    [[maybe_unused]] int faceIndex_ = 0;
    [[maybe_unused]] int panelIndex_ = 0;
};

} // namespace HOUSE3D
