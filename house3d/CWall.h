#pragma once

#include "house3d/CEdgeMesh.h"
#include "house3d/CWallMesh.h"
#include "house3d/Vec3.h"
#include "plan2d/WallSegment.h"

#include <map>
#include <memory>
#include <vector>

namespace Tessel {
struct SubMeshData;
struct HouseSceneInfo;
} // namespace Tessel

namespace HOUSE3D {

/// One wall of the house: its centre line with doors and windows, its two
/// side faces and the edge boxes that close its thickness at the top, the
/// ends and around every opening.
class CWall {
public:
    /// A wall from the plan: line, thickness and height; no faces yet.
    CWall(int id, float thickness, float height, float x1, float y1, float x2, float y2);
    /// A wall restored from a house description; its records bring the rest.
    CWall();
    ~CWall();
    CWall(const CWall&) = delete;
    CWall& operator=(const CWall&) = delete;

    /// Adds the next side face along the given line.
    void addWallMesh(float x1, float y1, float x2, float y2);
    /// The faces and edge boxes upload to `backend` (borrowed; null builds
    /// geometry only), those made later too.
    void setBackend(IHouseMeshBackend* backend);
    /// Places an opening, whose ends lie on the centre line, on both faces
    /// and on the line. False when the wall has no two faces or it does not
    /// fit them.
    bool addDoor(const WallDoor& door);
    bool addWindow(const WallWindow& window);

    /// Makes the wall exterior: both faces look along `normal`, into the room.
    void setOuterNormal(const Vec3& normal);
    /// Makes the wall interior: each face looks away from the other.
    void computeNormals();
    void buildSideMeshes();
    /// Replaces the edge boxes: the wall's own, then one per door and window.
    void buildEdgeMeshes();

    /// Restores a face, a face's panel or an edge face from one record.
    void loadPart(const Tessel::SubMeshData& record);
    /// Appends the faces' records (each followed by its panels), then the edge faces'.
    void getSceneInfo(Tessel::HouseSceneInfo& info) const;
    /// After a load: exterior when faces 0 and 1 look the same way.
    void updateExteriorFlag();

    int getId() const { return id_; }
    bool isExterior() const { return exterior_; }
    const Vec3& getOuterNormal() const { return outerNormal_; }
    const WallSegment& getLine() const { return line_; }
    PlanPoint getRightNormal() const { return nR_; }
    PlanPoint getLeftNormal() const { return nL_; }
    const std::map<int, std::unique_ptr<CWallMesh>>& getFaces() const { return faces_; }
    const std::map<int, std::unique_ptr<CEdgeMesh>>& getEdgeMeshes() const { return edgeMeshes_; }

private:
    /// An opening as a face holds it: its ends moved onto the face, and the
    /// ends on the centre line it came from, which pair it with its
    /// counterpart on the other face.
    struct FaceOpening {
        PlanPoint end1, end2;
        PlanPoint line1, line2;
        float low = 0;  ///< 0 for a door, the sill for a window
        float high = 0; ///< the door's height or the window's top
    };
    struct FaceLine {
        PlanPoint start, end;
        std::vector<FaceOpening> doors;
        std::vector<FaceOpening> windows;
    };

    void computeLineNormals();
    bool placeOpening(const FaceOpening& opening, bool door);
    bool insertFaceOpening(int face, const FaceOpening& opening, bool door);
    /// Makes the unbuilt face again with its openings in order.
    void refreshFace(int face);
    void normalsOfFurtherFaces();
    void addEdgeBox(const PlanPoint ring[4], float low, float high, bool outward);

    IHouseMeshBackend* backend_ = nullptr;
    std::map<int, std::unique_ptr<CWallMesh>> faces_;
    std::map<int, FaceLine> faceLines_;
    std::map<int, std::unique_ptr<CEdgeMesh>> edgeMeshes_;
    PlanPoint nR_;
    PlanPoint nL_;
    WallSegment line_;
    int id_ = -1;
    bool exterior_ = false;
    Vec3 outerNormal_;
};

} // namespace HOUSE3D
