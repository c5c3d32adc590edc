#pragma once

#include "house3d/Vec3.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Tessel {
struct SubMeshData;
struct HouseSceneInfo;
} // namespace Tessel

namespace HOUSE3D {

class CEdgeSubMesh;
class IHouseMeshBackend;

/// The box that closes a wall's thickness (the wall's own box, or the
/// reveal of a door or window): eight corners, corners 0-3 a ring at the
/// lower height and 4-7 the same ring above. Emits the box faces the side
/// faces do not cover, each a CEdgeSubMesh of its own.
class CEdgeMesh {
public:
    /// `outward` is true for the wall's own box (normals out of the box) and
    /// false for an opening's box (normals into the opening).
    CEdgeMesh(int wallId, int edgeNumber, const std::array<Vec3, 8>& corners, bool outward);
    /// For an edge box restored from a house description.
    CEdgeMesh();
    virtual ~CEdgeMesh();

    /// The faces upload to `backend` (borrowed; null builds geometry only).
    void setBackend(IHouseMeshBackend* backend);
    /// Builds the engine mesh of every face, in face order.
    void rebuild();
    /// Restores one face from a record named .../edgesubmesh/k.
    void loadSubMeshes(const Tessel::SubMeshData& record);
    /// Appends one record per face, in face order.
    void exportSubMeshes(Tessel::HouseSceneInfo& info) const;

    const std::string& getName() const { return name_; }
    const std::map<int, std::unique_ptr<CEdgeSubMesh>>& getSubMeshes() const { return subMeshes_; }
    /// Six corner numbers per emitted face, in face order.
    const std::vector<std::uint32_t>& getIndexList() const { return indexList_; }

private:
    IHouseMeshBackend* backend_ = nullptr;
    [[maybe_unused]] int wallId_ = 0;
    [[maybe_unused]] int edgeNumber_ = 0;
    std::vector<std::uint32_t> indexList_;
    std::vector<Vec3> corners_;
    std::string name_;
    std::map<int, std::unique_ptr<CEdgeSubMesh>> subMeshes_;
};

} // namespace HOUSE3D
