#pragma once

#include "scene3d/physics/CollisionEntity.h"
#include "scene3d/physics/MeshBuffers.h"

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace yake {
namespace bulletphyics {

class GImpactConvexDecompositionShape;
class IBoxshape;
class ISphereshape;
class IStaticPlaneshape;
class Icollisionshape;
class TriangleMesh;
class TriangleMeshshape;

// Reads the buffers of the mesh of that name; false with a reason when it cannot.
using MeshReader = std::function<bool(const std::string& meshName, MeshBuffers& out, std::string& error)>;

// Turns an entity's mesh into collision shapes. The triangles of a mesh are
// read once per mesh name and shared by every shape made from it; the shapes
// belong to the converter until removeShape. A cached mesh lives while a
// shape made from it lives, even when its removal was asked for.
class MeshToShapeConverter
{
public:
    explicit MeshToShapeConverter(MeshReader reader = MeshReader());
    virtual ~MeshToShapeConverter();

    void setReader(MeshReader reader) { mReader = std::move(reader); }

    // Reads the entity's mesh into the cache unless it is there; false (logged)
    // when it cannot be read or holds no triangle.
    bool buildTriangleMesh(const CollisionEntity& entity);
    bool hasMesh(const std::string& meshName) const;
    const TriangleMesh* getMesh(const std::string& meshName) const;

    // Each reads the mesh when needed; null when it has no cached triangles.
    IBoxshape* createBoxShape(const CollisionEntity& entity);
    ISphereshape* createSphereShape(const CollisionEntity& entity);
    TriangleMeshshape* createTriangleMeshShape(const CollisionEntity& entity);
    GImpactConvexDecompositionShape* createGImpactShape(const CollisionEntity& entity);
    // The plane of the mesh's first sound triangle, bounded by the mesh's
    // box; "error,MeshToShapeConverter.cpp line 356" and null when the mesh
    // has no sound triangle.
    IStaticPlaneshape* createStaticPlaneShape(const CollisionEntity& entity);

    // The mesh shape (type 5 BVH, 6 GIMPACT) of the entity's mesh at that
    // scale, one for every caller asking for the same mesh, type and scale:
    // each call counts a user, removeShape counts one leaving. Null for
    // another type, a scale that is not finite or a mesh without triangles.
    Icollisionshape* shareMeshShape(const CollisionEntity& entity, int type, const math::Vector3& scale);
    // For one user of a shared shape: the shared shape of the same mesh and
    // type at the new scale (the old one left); null when the shape is not shared here.
    Icollisionshape* rescaleSharedShape(Icollisionshape* shape, const math::Vector3& scale);
    bool isShared(const Icollisionshape* shape) const;

    // Deletes a shape made here (true), a shared one when its last user
    // leaves; any other shape is left alone (false).
    bool removeShape(Icollisionshape* shape);
    // Forgets the cached mesh; it is deleted now or with its last shape. False when none is cached.
    bool removeMesh(const std::string& meshName);

    std::size_t getShapeCount() const { return mShapes.size(); }

    // Component-wise max minus min of the mesh's vertices; zero for no mesh.
    static math::Vector3 meshExtents(const TriangleMesh* mesh);

    MeshToShapeConverter(const MeshToShapeConverter&) = delete;
    MeshToShapeConverter& operator=(const MeshToShapeConverter&) = delete;

private:
    struct MadeShape
    {
        std::unique_ptr<Icollisionshape> shape;
        const TriangleMesh* mesh = nullptr; // the triangles it reads
        // Shared shapes: their type, the number of users and their key.
        int type = 0;
        math::Vector3 scale = math::Vector3::UNIT_SCALE;
        std::size_t users = 1;
        bool shared = false;
    };
    using SharedKey = std::tuple<const TriangleMesh*, int, float, float, float>;

    const TriangleMesh* cachedFor(const CollisionEntity& entity);
    template <class Shape> Shape* keep(Shape* shape, const TriangleMesh* mesh);
    Icollisionshape* shareShape(const TriangleMesh* mesh, int type, const math::Vector3& scale);
    static SharedKey keyOf(const TriangleMesh* mesh, int type, const math::Vector3& scale);

    MeshReader mReader;
    std::map<std::string, std::unique_ptr<TriangleMesh>> mMeshes;
    // Meshes removed from the cache while shapes still read them.
    std::map<const TriangleMesh*, std::unique_ptr<TriangleMesh>> mRetired;
    std::map<const TriangleMesh*, std::size_t> mLiveShapes;
    std::map<const Icollisionshape*, MadeShape> mShapes;
    std::map<SharedKey, Icollisionshape*> mShared;
};

} // namespace bulletphyics
} // namespace yake
