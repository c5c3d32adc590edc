#pragma once

#include "house3d/CSurfaceMesh.h"
#include "platform/trivex/Triangulation.h"

#include <memory>

namespace Tessel {
struct HouseSceneInfo;
}

namespace HOUSE3D {

class CBackGroundWallMesh;

/// A door on a wall face: its two ends in plan coordinates (plan y is the
/// scene's z) and its height.
struct FaceDoor {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float height = 0;
};

/// A window on a wall face: its two ends, its sill and its top above the floor.
struct FaceWindow {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    float sill = 0;
    float top = 0;
};

/// One side face of a wall: a vertical rectangle from the floor to the
/// wall's height with its doors as notches and its windows as holes. Owns
/// the background-wall panels cut out of it.
class CWallMesh : public CSurfaceMesh {
public:
    CWallMesh(int wallId, int faceIndex, float height, float x1, float z1, float x2, float z2);
    /// For a face restored from a house description.
    CWallMesh();
    ~CWallMesh() override;

    /// Openings, in order of their end 1's distance from the face's start.
    void addDoor(const FaceDoor& door) { doors_.push_back(door); }
    void addWindow(const FaceWindow& window) { windows_.push_back(window); }
    /// The direction the face looks to, set by its wall before the build.
    void setNormal(const Vec3& n) { normal_ = n; }

    /// The three build steps, in this order.
    void buildOutline();
    void triangulate();
    void createMesh();

    /// Restores the face, or one of its panels, from a record.
    void loadFromDesc(const Tessel::SubMeshData& record);
    /// Fills the face's record and appends one record per panel.
    void saveToDesc(Tessel::HouseSceneInfo& info, Tessel::SubMeshData& record) const;

    void setLightMap(const std::string& baseName) override;
    bool containsPoints(std::vector<Vec3>& points) override;
    void addBackgroundWall(const PanelOutline& outline, float x1, float y1, float z1, float x2, float y2,
                           float z2) override;
    void removeBackgroundWall(int panelIndex) override;
    /// The face and its panels upload to `backend`.
    void setBackend(IHouseMeshBackend* backend) override;

    int getWallId() const { return wallId_; }
    int getFaceIndex() const { return faceIndex_; }
    const std::vector<Vec3>& getOutlinePoints() const { return outline_; }
    const Trivex::HoleLists& getHoleLists() const { return holeLists_; }
    const std::map<int, CornerBox>& getOpeningBoxes() const { return boxes_; }
    const std::map<int, CornerBox>& getOpeningCorners() const { return rawCorners_; }
    const std::map<int, std::unique_ptr<CBackGroundWallMesh>>& getPanels() const { return panels_; }

protected:
    int texturePass() const override { return wallTexturePass(); }
    void prepareBounds() override;
    MaterialDef materialDef() const override;

private:
    /// Where a projected point lies on the face: the point of the face's
    /// plane with that projection.
    Vec3 liftToFace(double u, double y, bool alongZ) const;

    int wallId_ = 0;
    int faceIndex_ = 0;
    float height_ = 0;
    float x1_ = 0, z1_ = 0, x2_ = 0, z2_ = 0;
    std::vector<FaceDoor> doors_;
    std::vector<FaceWindow> windows_;
    std::vector<Vec3> outline_;
    Trivex::HoleLists holeLists_;
    std::vector<Trivex::Vector2> triangulated_;
    std::map<int, CornerBox> boxes_;
    std::map<int, CornerBox> rawCorners_;
    std::map<int, std::unique_ptr<CBackGroundWallMesh>> panels_;
};

/// The material of a wall face or panel: the ambient pass, the per-light
/// pass and the texture pass.
MaterialDef wallMaterialDef(const std::string& texture);

} // namespace HOUSE3D
