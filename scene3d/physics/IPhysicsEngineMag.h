#pragma once

#include "scene3d/physics/CollisionContact.h"
#include "scene3d/physics/Collisionworld.h"
#include "scene3d/physics/ICollisionNode.h"
#include "scene3d/physics/MeshToShapeConverter.h"
#include "scene3d/physics/RayHit.h"
#include "scene3d/physics/RayResultCallback.h"

#include <cstddef>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <string>
#include <vector>

namespace yake {
namespace bulletphyics {
class Icollisionshape;
class Icollisionshapeobject;
} // namespace bulletphyics
} // namespace yake

// The collision objects of the scene's models and house parts, keyed by node
// name. Answers which objects touch the model just moved and which objects a
// ray meets, nearest first. No dynamics: objects move only with their nodes.
//
// Shape types: 1 box and 2 sphere from the entity's bounds, 3 box and 4
// sphere from the mesh extents, 5 BVH mesh, 6 GIMPACT mesh, 7 bounded plane.
class IPhysicsEngineMag
{
public:
    IPhysicsEngineMag(float minX, float minY, float minZ, float maxX, float maxY, float maxZ,
                      yake::bulletphyics::MeshReader reader = yake::bulletphyics::MeshReader());
    virtual ~IPhysicsEngineMag();

    // Registers the node under its name (an older object of that name is
    // replaced). False (nothing registered, logged) when no shape can be made;
    // "error,IPhysicsEngineMag.cpp.line 52" for a type outside 1 to 7.
    bool addEntity(const ICollisionNode& node, int shapeType);
    // The type the node was added with; 0 when it has none (the name is then recorded with 0).
    int getShapeType(const std::string& nodeName);
    int getShapeType(const ICollisionNode& node) { return getShapeType(node.getName()); }
    // Mode 1 puts the node's object to sleep, mode 2 wakes it; others do nothing.
    void setActivation(const std::string& nodeName, int mode);
    void setActivation(const ICollisionNode& node, int mode) { setActivation(node.getName(), mode); }
    // Destroys the node's object; with dropCachedMesh the mesh cached under
    // the node's name goes too (once no shape reads it).
    void removeEntity(const std::string& nodeName, bool dropCachedMesh);
    void removeEntity(const ICollisionNode& node, bool dropCachedMesh) { removeEntity(node.getName(), dropCachedMesh); }
    // Destroys every object at once (as removeEntity for each, without the
    // broadphase's cost per object); the meshes cached under the names given go too.
    void removeAllEntities(const std::vector<std::string>& dropCachedMeshesOf);
    // removeEntity for each name, in one pass: when they are most of the
    // world, the world starts afresh with the others put back (each object
    // taken out alone costs a pass over the broadphase and the pairs).
    void removeEntities(const std::vector<std::string>& nodeNames, bool dropCachedMeshes);
    // Brings the node's object to its scale, orientation and position.
    void syncObject(const ICollisionNode& node);

    // Between these two, objects added wait outside the collision world and
    // enter it at the end (or at the next query) in an order that keeps the
    // broadphase's tree shallow: added one by one in the order of a stack of
    // models, each would hang below the one before. Pairs nest: the outer end adds.
    void beginBulkAdd();
    void endBulkAdd();

    // Rebuilds the contact list from the world's manifolds.
    void collide();
    // Rebuilds the ray-hit list: every object on the ray, nearest first.
    void rayTest(const yake::bulletphyics::Ray& ray, float length);

    std::vector<RayHit>& getRayHits() { return mRayHits; }
    std::vector<CollisionContact>& getContacts() { return mContacts; }

    bool hasObject(const std::string& nodeName) const { return mObjects.count(nodeName) != 0; }
    yake::bulletphyics::Icollisionshapeobject* getObject(const std::string& nodeName) const;
    std::size_t getObjectCount() const { return mObjects.size(); }
    yake::bulletphyics::Collisionworld& getCollisionWorld() { return mWorld; }
    yake::bulletphyics::MeshToShapeConverter& getConverter() { return mConverter; }

    IPhysicsEngineMag(const IPhysicsEngineMag&) = delete;
    IPhysicsEngineMag& operator=(const IPhysicsEngineMag&) = delete;

private:
    struct Registered
    {
        std::unique_ptr<yake::bulletphyics::Icollisionshapeobject> object;
        // Box and sphere shapes made here (types 1 and 2); the converter keeps the others.
        std::unique_ptr<yake::bulletphyics::Icollisionshape> ownShape;
    };

    yake::bulletphyics::Icollisionshape* makeShape(const ICollisionNode& node, int type,
                                                   std::unique_ptr<yake::bulletphyics::Icollisionshape>& own,
                                                   yake::math::Vector3& offset);
    void destroy(Registered& entry);
    // The objects waiting since beginBulkAdd into the world.
    void addWaiting();
    // Takes the node's pose (and scale when it differs); parts that are not finite are logged and skipped.
    void place(yake::bulletphyics::Icollisionshapeobject& object, const ICollisionNode& node, bool always);

    std::vector<RayHit> mRayHits;
    std::vector<CollisionContact> mContacts;
    yake::bulletphyics::Collisionworld mWorld;
    std::unordered_map<std::string, Registered> mObjects;
    std::map<std::string, int> mShapeTypes;
    // Names whose addEntity was refused: their later calls only log.
    std::set<std::string> mRefused;
    int mBulkDepth = 0;
    // Names of the objects made since beginBulkAdd, not yet in the world.
    std::vector<std::string> mWaiting;
    yake::bulletphyics::MeshToShapeConverter mConverter;
};
