/*
 * Turns named meshes into collision shapes. buildTriangleMesh reads a mesh once through the
 * MeshReader and caches its triangles in mMeshes. Each create or share call makes a shape over
 * that cache and records it in mShapes through keep. mLiveShapes counts the shapes that read each
 * mesh, so removeMesh can park a mesh still in use in mRetired until removeShape drops its last
 * reader. Shapes of types 5 and 6 are shared through mShared by mesh, type and scale, with a count
 * of users.
 */
#include "scene3d/physics/MeshToShapeConverter.h"

#include "platform/win/MessageBox.h"
#include "scene3d/physics/CollisionLog.h"
#include "scene3d/physics/GImpactConvexDecompositionShape.h"
#include "scene3d/physics/IBoxshape.h"
#include "scene3d/physics/ISphereshape.h"
#include "scene3d/physics/IStaticPlaneshape.h"
#include "scene3d/physics/MeshTriangles.h"
#include "scene3d/physics/TriangleMesh.h"
#include "scene3d/physics/TriangleMeshshape.h"

#include <algorithm>
#include <cmath>

namespace yake {
namespace bulletphyics {

MeshToShapeConverter::MeshToShapeConverter(MeshReader reader) : mReader(std::move(reader)) {}

MeshToShapeConverter::~MeshToShapeConverter()
{
    mShapes.clear(); // the shapes before the meshes they read
    mMeshes.clear();
    // Retired meshes go last; the shapes that read them are already gone.
    mRetired.clear();
}

bool MeshToShapeConverter::hasMesh(const std::string& meshName) const { return mMeshes.count(meshName) != 0; }

const TriangleMesh* MeshToShapeConverter::getMesh(const std::string& meshName) const
{
    auto it = mMeshes.find(meshName);
    return it == mMeshes.end() ? nullptr : it->second.get();
}

// True when the mesh is cached, either already or now. When the read fails or the mesh has no
// triangles, nothing is cached and the reason is logged.
bool MeshToShapeConverter::buildTriangleMesh(const CollisionEntity& entity)
{
    const std::string& name = entity.meshName;
    if (hasMesh(name))
        return true;
    MeshBuffers buffers;
    std::string error;
    if (!mReader) {
        logCollision("mesh " + name + ": no mesh reader");
        return false;
    }
    if (!mReader(name, buffers, error)) {
        logCollision("mesh " + name + " cannot be read: " + error);
        return false;
    }
    MeshTriangles triangles;
    triangles.gather(buffers);
    if (triangles.droppedTriangles)
        logCollision("mesh " + name + ": " + std::to_string(triangles.droppedTriangles)
                     + " triangles with bad indices or positions left out");
    // Bullet's BVH and GIMPACT fail on a mesh without triangles.
    if (triangles.triangleCount() == 0) {
        logCollision("mesh " + name + " has no triangles");
        return false;
    }
    mMeshes[name].reset(new TriangleMesh(triangles.indices, triangles.vertices, triangles.indices.size()));
    return true;
}

// The build result is not needed: getMesh gives null exactly when nothing is cached under the
// name.
const TriangleMesh* MeshToShapeConverter::cachedFor(const CollisionEntity& entity)
{
    buildTriangleMesh(entity);
    return getMesh(entity.meshName);
}

// From here mShapes owns the shape, and its mesh gains one live reader, which removeShape takes
// back.
template <class Shape> Shape* MeshToShapeConverter::keep(Shape* shape, const TriangleMesh* mesh)
{
    MadeShape& made = mShapes[shape];
    made.shape.reset(shape);
    made.mesh = mesh;
    ++mLiveShapes[mesh];
    return shape;
}

namespace {

// The component-wise minimum and maximum of a mesh's vertices (it has some).
void meshBounds(const TriangleMesh& mesh, math::Vector3& lo, math::Vector3& hi)
{
    lo = hi = mesh.getVertex(0);
    for (std::size_t i = 1; i < mesh.getVertexCount(); ++i) {
        const math::Vector3 v = mesh.getVertex(i);
        lo = math::Vector3(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
        hi = math::Vector3(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
    }
}

} // namespace

// Example: vertices with x from -1 to 3 give an x extent of 4; no mesh, or a mesh without
// vertices, gives zero.
math::Vector3 MeshToShapeConverter::meshExtents(const TriangleMesh* mesh)
{
    if (!mesh || mesh->getVertexCount() == 0)
        return math::Vector3::ZERO;
    math::Vector3 lo, hi;
    meshBounds(*mesh, lo, hi);
    return hi - lo;
}

IBoxshape* MeshToShapeConverter::createBoxShape(const CollisionEntity& entity)
{
    const TriangleMesh* mesh = cachedFor(entity);
    if (!mesh)
        return nullptr;
    const math::Vector3 e = meshExtents(mesh);
    return keep(new IBoxshape(e.x, e.y, e.z), mesh);
}

ISphereshape* MeshToShapeConverter::createSphereShape(const CollisionEntity& entity)
{
    const TriangleMesh* mesh = cachedFor(entity);
    if (!mesh)
        return nullptr;
    const math::Vector3 e = meshExtents(mesh);
    // Half the largest extent: extents (2, 4, 6) give radius 3, which spans the longest axis but
    // not the box's corners.
    return keep(new ISphereshape(std::max(e.x, std::max(e.y, e.z)) / 2), mesh);
}

TriangleMeshshape* MeshToShapeConverter::createTriangleMeshShape(const CollisionEntity& entity)
{
    const TriangleMesh* mesh = cachedFor(entity);
    if (!mesh)
        return nullptr;
    return keep(new TriangleMeshshape(*mesh), mesh);
}

GImpactConvexDecompositionShape* MeshToShapeConverter::createGImpactShape(const CollisionEntity& entity)
{
    const TriangleMesh* mesh = cachedFor(entity);
    if (!mesh)
        return nullptr;
    return keep(new GImpactConvexDecompositionShape(*mesh), mesh);
}

IStaticPlaneshape* MeshToShapeConverter::createStaticPlaneShape(const CollisionEntity& entity)
{
    const TriangleMesh* mesh = cachedFor(entity);
    if (!mesh)
        return nullptr;
    const std::size_t vertexCount = mesh->getVertexCount();
    const std::size_t indexCount = mesh->getIndexCount();
    // With fewer than three vertices or indices there is no triangle to take a plane from.
    if (vertexCount < 3 || indexCount < 3) {
        win::messageBox("error,MeshToShapeConverter.cpp line 356");
        return nullptr;
    }
    // The first triangle that spans a plane decides it (a degenerate one has no normal).
    const unsigned int* idx = mesh->getIndexBase();
    math::Vector3 normal, point;
    bool found = false;
    // The t + 2 test stops before a partial triangle at the end when the index count is not a
    // multiple of 3.
    for (std::size_t t = 0; t + 2 < indexCount && !found; t += 3) {
        const math::Vector3 a = mesh->getVertex(idx[t]), b = mesh->getVertex(idx[t + 1]), c = mesh->getVertex(idx[t + 2]);
        // Example: a (0, 0, 0), b (1, 0, 0) and c (1, 1, 0) give (1, 0, 0) × (0, 1, 0) = (0, 0,
        // 1); the finite test below refuses a product that overflowed.
        math::Vector3 n = (b - a).crossProduct(c - b);
        if (n.squaredLength() > 0 && std::isfinite(n.squaredLength())) {
            n.normalise();
            normal = n;
            point = a;
            found = true;
        }
    }
    if (!found) {
        win::messageBox("error,MeshToShapeConverter.cpp line 356");
        logCollision("mesh " + entity.meshName + ": no triangle spans a plane");
        return nullptr;
    }
    math::Vector3 lo, hi;
    meshBounds(*mesh, lo, hi);
    IStaticPlaneshape* plane = keep(new IStaticPlaneshape(normal, point), mesh);
    // The box of the whole mesh bounds the plane, so the plane acts only over the mesh's extent.
    plane->setLocalBounds(lo, hi);
    return plane;
}

MeshToShapeConverter::SharedKey MeshToShapeConverter::keyOf(const TriangleMesh* mesh, int type,
                                                            const math::Vector3& scale)
{
    // Scale enters the key exactly, component by component, so scales that differ only in the last
    // digit get separate shapes.
    return SharedKey(mesh, type, scale.x, scale.y, scale.z);
}

Icollisionshape* MeshToShapeConverter::shareShape(const TriangleMesh* mesh, int type, const math::Vector3& scale)
{
    const SharedKey key = keyOf(mesh, type, scale);
    auto found = mShared.find(key);
    if (found != mShared.end()) {
        // A match adds a user and makes nothing new.
        ++mShapes[found->second].users;
        return found->second;
    }
    Icollisionshape* shape = type == 5 ? static_cast<Icollisionshape*>(keep(new TriangleMeshshape(*mesh), mesh))
                                       : keep(new GImpactConvexDecompositionShape(*mesh), mesh);
    // A new shape is scaled only when the scale is not one, then marked shared so that removeShape
    // counts its users.
    if (scale != math::Vector3::UNIT_SCALE)
        shape->setScale(scale.x, scale.y, scale.z);
    MadeShape& made = mShapes[shape];
    made.type = type;
    made.scale = scale;
    made.shared = true;
    mShared[key] = shape;
    return shape;
}

Icollisionshape* MeshToShapeConverter::shareMeshShape(const CollisionEntity& entity, int type,
                                                      const math::Vector3& scale)
{
    // Only the two mesh types are shared, and a scale that is not finite is refused, not clamped.
    if ((type != 5 && type != 6) || !std::isfinite(scale.x) || !std::isfinite(scale.y) || !std::isfinite(scale.z))
        return nullptr;
    const TriangleMesh* mesh = cachedFor(entity);
    return mesh ? shareShape(mesh, type, scale) : nullptr;
}

Icollisionshape* MeshToShapeConverter::rescaleSharedShape(Icollisionshape* shape, const math::Vector3& scale)
{
    // Example: two objects share a shape at scale 1; rescaling one to 2 takes a user of the
    // scale-2 shape, made if absent, and leaves the scale-1 shape with one user.
    auto it = mShapes.find(shape);
    if (it == mShapes.end() || !it->second.shared || !std::isfinite(scale.x) || !std::isfinite(scale.y) ||
        !std::isfinite(scale.z))
        return nullptr;
    // The same scale keeps both the shape and its user count.
    if (it->second.scale == scale)
        return shape;
    // The new one first: the old may be the last reader of a retired mesh.
    Icollisionshape* scaled = shareShape(it->second.mesh, it->second.type, scale);
    removeShape(shape);
    return scaled;
}

bool MeshToShapeConverter::isShared(const Icollisionshape* shape) const
{
    auto it = mShapes.find(shape);
    return it != mShapes.end() && it->second.shared;
}

bool MeshToShapeConverter::removeShape(Icollisionshape* shape)
{
    auto it = mShapes.find(shape);
    // False for a shape this converter did not make.
    if (it == mShapes.end())
        return false;
    if (it->second.shared) {
        // A shared shape with users left stays; only its last user removes it.
        if (--it->second.users > 0)
            return true;
        mShared.erase(keyOf(it->second.mesh, it->second.type, it->second.scale));
    }
    // The mesh is read first, because erasing the record destroys the shape along with it.
    const TriangleMesh* mesh = it->second.mesh;
    mShapes.erase(it);
    auto live = mLiveShapes.find(mesh);
    // Erasing from mRetired frees a retired mesh together with its last reader. A mesh still in
    // mMeshes is not in mRetired, so nothing is freed.
    if (live != mLiveShapes.end() && --live->second == 0) {
        mLiveShapes.erase(live);
        mRetired.erase(mesh);
    }
    return true;
}

bool MeshToShapeConverter::removeMesh(const std::string& meshName)
{
    auto it = mMeshes.find(meshName);
    if (it == mMeshes.end())
        return false;
    // A mesh that shapes still read waits for the last of them.
    if (mLiveShapes.count(it->second.get()))
        mRetired[it->second.get()] = std::move(it->second);
    // This frees a mesh that no shape reads; a retired mesh was moved out first, so only its empty
    // slot goes. A later build under the same name reads the mesh again.
    mMeshes.erase(it);
    return true;
}

} // namespace bulletphyics
} // namespace yake
