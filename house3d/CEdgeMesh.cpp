/*
 * Builds the faces of a box from eight corners. Each face is two triangles given in corner
 * numbers, and each becomes its own CEdgeSubMesh that holds only the corners it uses, renumbered
 * from 0. indexList_ keeps all triangles in the box's own corner numbers. Sub-meshes are numbered
 * 0, 1, ... in face order. loadSubMeshes instead rebuilds them one description record at a time.
 * setBackend passes the backend on to every sub-mesh.
 */
#include "house3d/CEdgeMesh.h"

#include "house3d/CEdgeSubMesh.h"
#include "house3d/HouseMessage.h"
#include "house3d/ObjectName.h"
#include "platform/tessel/HouseSceneInfo.h"

#include <algorithm>

namespace HOUSE3D {

namespace {

using Face = std::array<std::uint32_t, 6>;

// Triangles per face in corner numbers: [outward false, outward true].
const Face kBottom[2] = {{0, 1, 2, 2, 3, 0}, {0, 2, 1, 2, 0, 3}};
// The built faces cover corners 0-3, 4-7, {1,2,5,6} and {0,3,4,7}. No face is built over {0,1,4,5}
// or {2,3,6,7}.
const Face kTop[2] = {{4, 7, 6, 6, 5, 4}, {4, 6, 7, 6, 4, 5}};
const Face kEnd12[2] = {{1, 5, 6, 6, 2, 1}, {1, 6, 5, 6, 1, 2}};
const Face kEnd30[2] = {{0, 3, 7, 7, 4, 0}, {0, 7, 3, 7, 0, 4}};

} // namespace

CEdgeMesh::CEdgeMesh(int wallId, int edgeNumber, const std::array<Vec3, 8>& corners, bool outward)
    : wallId_(wallId), edgeNumber_(edgeNumber), corners_(corners.begin(), corners.end())
{
    name_ = ObjectName::edgeMesh(wallId, edgeNumber);
    // The second row of each table swaps the second and third vertex of both triangles, which
    // reverses their winding.
    const int w = outward ? 1 : 0;
    std::vector<Face> faces;
    // A box standing on the floor has no bottom (exact test).
    if (corners[0].y != 0.0f)
        faces.push_back(kBottom[w]);
    faces.push_back(kTop[w]);
    faces.push_back(kEnd12[w]);
    faces.push_back(kEnd30[w]);

    // Without a bottom face the top becomes number 0, so face numbers shift.
    int number = 0;
    for (const Face& f : faces) {
        indexList_.insert(indexList_.end(), f.begin(), f.end());
        // Corners are renumbered locally. kEnd12[0] = {1,5,6,6,2,1} keeps corners {1,2,5,6} and
        // becomes {0,2,3,3,1,0}.
        std::vector<std::uint32_t> distinct(f.begin(), f.end());
        std::sort(distinct.begin(), distinct.end());
        distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
        std::vector<Vec3> positions;
        for (std::uint32_t c : distinct)
            positions.push_back(corners[c]);
        std::vector<std::uint32_t> indices;
        for (std::uint32_t c : f)
            indices.push_back(static_cast<std::uint32_t>(
                std::lower_bound(distinct.begin(), distinct.end(), c) - distinct.begin()));
        subMeshes_[number] = std::make_unique<CEdgeSubMesh>(name_, number, positions, indices);
        // Uses whatever backend_ holds now. A later setBackend updates every sub-mesh.
        subMeshes_[number]->setBackend(backend_);
        ++number;
    }
}

CEdgeMesh::CEdgeMesh() = default;

void CEdgeMesh::setBackend(IHouseMeshBackend* backend)
{
    backend_ = backend;
    for (auto& [number, face] : subMeshes_)
        face->setBackend(backend);
}

CEdgeMesh::~CEdgeMesh() = default;

void CEdgeMesh::rebuild()
{
    for (auto& [number, face] : subMeshes_)
        face->createMesh();
}

void CEdgeMesh::loadSubMeshes(const Tessel::SubMeshData& record)
{
    const std::vector<std::string> parts = ObjectName::split(record.name);
    // Records whose names split into fewer than seven parts are ignored without a message.
    if (parts.size() < 7)
        return;
    if (name_.empty())
        name_ = ObjectName::join(parts, 0, 5);
    if (parts[5] != "edgesubmesh") {
        showHouseMessage("error,EdgeMesh line 167");
        return;
    }
    const int number = ObjectName::toInt(parts[6]);
    // A duplicate number is reported, and the sub-mesh loaded first is kept.
    if (subMeshes_.count(number)) {
        showHouseMessage("error,EdgeMesh line 161");
        return;
    }
    auto face = std::make_unique<CEdgeSubMesh>();
    face->setBackend(backend_);
    // The reference is taken before the move, so loadFromDesc runs on the stored sub-mesh, whose
    // backend is already set.
    CEdgeSubMesh& ref = *face;
    subMeshes_[number] = std::move(face);
    ref.loadFromDesc(record);
}

void CEdgeMesh::exportSubMeshes(Tessel::HouseSceneInfo& info) const
{
    // Writes one record per sub-mesh into info.
    for (const auto& [number, face] : subMeshes_)
        face->saveToDesc(info.addSubMeshData());
}

} // namespace HOUSE3D
