/*
 * Keeps one collision object per scene node name in a Collisionworld, with the type each node was
 * added with in mShapeTypes and the names whose add failed in mRefused. addEntity gets a shape
 * from makeShape, wraps it in an object, places it with place and puts it in the world. Between
 * beginBulkAdd and endBulkAdd it queues the name in mWaiting instead. Boxes and spheres from the
 * entity's bounds are owned here; every other shape belongs to the MeshToShapeConverter. collide
 * and rayTest first let waiting objects in, then rebuild mContacts or mRayHits. Every entry is
 * freed through destroy: the object first, then its shape.
 */
#include "scene3d/physics/IPhysicsEngineMag.h"

#include "platform/win/MessageBox.h"
#include "scene3d/physics/BulletConvert.h"
#include "scene3d/physics/CollisionLog.h"
#include "scene3d/physics/GImpactConvexDecompositionShape.h"
#include "scene3d/physics/IBoxshape.h"
#include "scene3d/physics/ISphereshape.h"
#include "scene3d/physics/IStaticPlaneshape.h"
#include "scene3d/physics/Icollisionshapeobject.h"
#include "scene3d/physics/TriangleMeshshape.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

#include <algorithm>
#include <random>

using namespace yake::bulletphyics;
using yake::math::Vector3;

namespace {

// The message box text for calls that name a node the engine holds no object for.
const char* const kNotInWorld = "error,ISceneNode not exit in physicsworld";

// Bounds fit for types 1 to 4 only with a finite centre and a finite size that has no negative
// component.
bool soundBounds(const CollisionEntity& e)
{
    return isFinite(e.boxCentre) && isFinite(e.boxSize) && e.boxSize.x >= 0 && e.boxSize.y >= 0 && e.boxSize.z >= 0;
}

} // namespace

// The six floats bound the collision world; the reader goes to the converter, which loads meshes
// by name through it.
IPhysicsEngineMag::IPhysicsEngineMag(float minX, float minY, float minZ, float maxX, float maxY, float maxZ,
                                     MeshReader reader)
    : mWorld(minX, minY, minZ, maxX, maxY, maxZ), mConverter(std::move(reader))
{
}

IPhysicsEngineMag::~IPhysicsEngineMag()
{
    // All at once: one by one, each would cost a pass over the broadphase.
    mWorld.removeAllObjects();
    // Each entry is then released through destroy, so a shared mesh shape loses one user and an
    // owned shape is deleted after its object.
    for (auto& entry : mObjects)
        destroy(entry.second);
    mObjects.clear();
    mShapeTypes.clear();
    mRayHits.clear();
    mContacts.clear();
}

// Null for names never added, refused or removed; the engine keeps ownership, and the pointer
// lives until the entry is destroyed.
Icollisionshapeobject* IPhysicsEngineMag::getObject(const std::string& nodeName) const
{
    auto it = mObjects.find(nodeName);
    return it == mObjects.end() ? nullptr : it->second.object.get();
}

// Returns the shape for a type from 1 to 7, or null after logging why. own receives the shape only
// for types 1 and 2. offset is set to the entity's box centre only for types 1 to 4, so those
// shapes sit where the entity's bounds are.
Icollisionshape* IPhysicsEngineMag::makeShape(const ICollisionNode& node, int type,
                                              std::unique_ptr<Icollisionshape>& own, Vector3& offset)
{
    // Mesh shapes are shared by the models of one mesh and scale (a BVH each would cost time and memory).
    Vector3 scale = node.getScale();
    // shareMeshShape refuses a scale that is not finite, so types 5 and 6 are built at unit scale
    // instead of failing.
    if (!isFinite(scale))
        scale = Vector3::UNIT_SCALE; // placing logs it
    CollisionEntity entity;
    if (!node.getFirstEntity(entity)) {
        logCollision("node " + node.getName() + " carries no entity");
        return nullptr;
    }
    // Only the bound-based types check the bounds: a size of (1, -2, 1) refuses types 1 to 4 but
    // not a mesh or plane type.
    if (type <= 4) {
        if (!soundBounds(entity)) {
            logCollision("node " + node.getName() + ": its entity's bounds are not usable");
            return nullptr;
        }
        offset = entity.boxCentre;
    }
    switch (type) {
    case 1:
        own.reset(new IBoxshape(entity.boxSize.x, entity.boxSize.y, entity.boxSize.z));
        return own.get();
    case 2:
        // Only this type checks the radius; types 3 and 4 take their size from the cached mesh
        // instead.
        if (!std::isfinite(entity.boundingRadius) || entity.boundingRadius < 0) {
            logCollision("node " + node.getName() + ": its entity's bounding radius is not usable");
            return nullptr;
        }
        own.reset(new ISphereshape(entity.boundingRadius));
        return own.get();
    case 3: return mConverter.createBoxShape(entity);
    case 4: return mConverter.createSphereShape(entity);
    case 5:
    // The converter owns these shapes and counts each call as one more user of the shape for that
    // mesh, type and scale.
    case 6: return mConverter.shareMeshShape(entity, type, scale);
    case 7: return mConverter.createStaticPlaneShape(entity);
    default: return nullptr;
    }
}

// The shape pointer is read while the object still holds it. The object is reset before any shape
// is released, so no object in the world points at a freed shape. Converter shapes go through
// removeShape, which frees a shared one only at its last user.
void IPhysicsEngineMag::destroy(Registered& entry)
{
    Icollisionshape* shape = entry.object ? entry.object->getShape() : nullptr;
    entry.object.reset(); // leaves the collision world
    if (!entry.ownShape)
        mConverter.removeShape(shape);
    entry.ownShape.reset();
}

// Scale comes before orientation and position. A part that is not usable is logged and the object
// keeps its previous value for that part, so one bad component of the node does not block the
// others.
void IPhysicsEngineMag::place(Icollisionshapeobject& object, const ICollisionNode& node, bool always)
{
    const Vector3 scale = node.getScale();
    Icollisionshape* shape = object.getShape();
    if (shape && mConverter.isShared(shape)) {
        // Its own scale is another shared shape: the others keep theirs.
        if (object.getShapeScale() != scale) {
            Icollisionshape* scaled = mConverter.rescaleSharedShape(shape, scale);
            // Null when the scale is not finite or the converter does not know the shape; a result
            // equal to the old shape means the scale already matched.
            if (!scaled) {
                logCollision("node " + node.getName() + ": scale not finite, kept the last");
            } else if (scaled != shape) {
                object.setShape(scaled);
                mWorld.shapeChanged(object);
            }
        }
    } else if (always || object.getShapeScale() != scale) {
        if (!object.setShapeScale(scale.x, scale.y, scale.z))
            logCollision("node " + node.getName() + ": scale not finite, kept the last");
    }
    if (!object.setOrientation(node.getOrientation()))
        logCollision("node " + node.getName() + ": orientation not usable, kept the last");
    if (!object.setPosition(node.getPosition()))
        logCollision("node " + node.getName() + ": position not finite, kept the last");
}

bool IPhysicsEngineMag::addEntity(const ICollisionNode& node, int shapeType)
{
    const std::string name = node.getName();
    // The type is checked before anything else, so an out-of-range type leaves an older object of
    // the same name in place.
    if (shapeType < 1 || shapeType > 7) {
        win::messageBox("error,IPhysicsEngineMag.cpp.line 52");
        return false;
    }
    // An older object of this name would stay in the world, colliding and answering rays.
    auto old = mObjects.find(name);
    if (old != mObjects.end()) {
        destroy(old->second);
        mObjects.erase(old);
        mShapeTypes.erase(name);
    }
    // The check comes after the older object is gone, so replacing a name first frees its own
    // slot.
    if (mObjects.size() >= Collisionworld::kMaxObjects) {
        logCollision("node " + name + " refused: the collision world holds its most objects");
        mRefused.insert(name);
        return false;
    }

    Registered entry;
    Vector3 offset;
    Icollisionshape* shape = makeShape(node, shapeType, entry.ownShape, offset);
    if (!shape) {
        logCollision("node " + name + " takes no part in collisions: no shape of type "
                     + std::to_string(shapeType));
        mRefused.insert(name);
        return false;
    }
    // The offset is set before place because setPosition adds it to the node's position.
    entry.object.reset(new Icollisionshapeobject(name, mWorld));
    entry.object->setOffset(offset);
    entry.object->setShape(shape);
    place(*entry.object, node, true);
    // New objects start asleep; setActivation with mode 2 wakes them.
    entry.object->setActivationState(ISLAND_SLEEPING);
    // During a bulk the object is still stored and owned below, but it stays out of the world
    // until addWaiting runs.
    if (mBulkDepth > 0) {
        mWaiting.push_back(name);
    } else if (!mWorld.addObject(*entry.object)) {
        logCollision("node " + name + " refused by the collision world");
        destroy(entry);
        mRefused.insert(name);
        return false;
    }
    // A name refused before counts as registered again from here, so removing it later destroys
    // the object instead of only logging.
    mRefused.erase(name);
    mObjects[name] = std::move(entry);
    mShapeTypes[name] = shapeType;
    return true;
}

int IPhysicsEngineMag::getShapeType(const std::string& nodeName) { return mShapeTypes[nodeName]; }

void IPhysicsEngineMag::setActivation(const std::string& nodeName, int mode)
{
    auto it = mObjects.find(nodeName);
    // Refused names only log, since their failure was already reported; any other unknown name
    // gets the message box.
    if (it == mObjects.end()) {
        if (mRefused.count(nodeName))
            logCollision("node " + nodeName + " has no collision object");
        else
            win::messageBox(kNotInWorld);
        return;
    }
    if (mode == 1)
        it->second.object->setActivationState(ISLAND_SLEEPING);
    else if (mode == 2)
        it->second.object->setActivationState(ACTIVE_TAG);
}

void IPhysicsEngineMag::removeEntity(const std::string& nodeName, bool dropCachedMesh)
{
    // A refused name has no object, so it is only logged and its type record dropped.
    if (mRefused.erase(nodeName)) {
        logCollision("node " + nodeName + " had no collision object");
        mShapeTypes.erase(nodeName);
        return;
    }
    if (!mShapeTypes.erase(nodeName))
        win::messageBox(kNotInWorld);
    auto it = mObjects.find(nodeName);
    if (it == mObjects.end()) {
        win::messageBox(kNotInWorld);
        return;
    }
    destroy(it->second);
    mObjects.erase(it);
    // The mesh under the node's name goes only after this object's shape has been released; the
    // converter keeps the mesh until its last reading shape goes.
    if (dropCachedMesh)
        mConverter.removeMesh(nodeName);
}

void IPhysicsEngineMag::removeEntities(const std::vector<std::string>& nodeNames, bool dropCachedMeshes)
{
    // Entries are moved out of mObjects while still in the world, so the test below can compare
    // what goes with what stays.
    std::vector<Registered> going;
    std::vector<std::string> dropped;
    for (const std::string& nodeName : nodeNames) {
        if (mRefused.erase(nodeName)) {
            logCollision("node " + nodeName + " had no collision object");
            mShapeTypes.erase(nodeName);
            continue;
        }
        if (!mShapeTypes.erase(nodeName))
            win::messageBox(kNotInWorld);
        auto it = mObjects.find(nodeName);
        if (it == mObjects.end()) {
            win::messageBox(kNotInWorld);
            continue;
        }
        going.push_back(std::move(it->second));
        mObjects.erase(it);
        if (dropCachedMeshes)
            dropped.push_back(nodeName);
    }
    // Example: removing 100 of 140 objects leaves 40, so the world is emptied and those 40 are
    // added back; removing 30 of 140 destroys them one by one. Objects still waiting in an open
    // bulk are added back here too, and addWaiting then skips them as already in the world.
    if (going.size() >= 64 && going.size() >= mObjects.size()) {
        mWorld.removeAllObjects();
        for (auto& entry : mObjects)
            mWorld.addObject(*entry.second.object);
    }
    for (Registered& entry : going)
        destroy(entry);
    // Meshes go last, once the shapes that read them have been released.
    for (const std::string& name : dropped)
        mConverter.removeMesh(name);
}

// The bulk depth is not reset, so adds made after this call still wait if a bulk is open.
void IPhysicsEngineMag::removeAllEntities(const std::vector<std::string>& dropCachedMeshesOf)
{
    mWorld.removeAllObjects();
    for (auto& entry : mObjects)
        destroy(entry.second);
    mObjects.clear();
    mWaiting.clear();
    mShapeTypes.clear();
    mRefused.clear();
    mContacts.clear();
    mRayHits.clear();
    for (const std::string& name : dropCachedMeshesOf)
        mConverter.removeMesh(name);
}

void IPhysicsEngineMag::beginBulkAdd()
{
    ++mBulkDepth;
}

void IPhysicsEngineMag::endBulkAdd()
{
    // An end without a begin does nothing at depth 0. With two begins, only the second end adds
    // the waiting objects.
    if (mBulkDepth > 0 && --mBulkDepth == 0)
        addWaiting();
}

void IPhysicsEngineMag::addWaiting()
{
    if (mWaiting.empty())
        return;
    // A fixed shuffle: the tree grows about as deep as for objects strewn at random.
    std::vector<std::string> waiting = std::move(mWaiting);
    // A moved-from vector is valid but not surely empty; clearing it starts the next bulk empty.
    mWaiting.clear();
    // The constant seed gives the same order for the same list on every run, so the tree comes out
    // the same.
    std::shuffle(waiting.begin(), waiting.end(), std::mt19937(5489u));
    // Objects of equal bounds hang one below the other whatever the order:
    // the tree is rebuilt balanced now and then, and at the end.
    std::size_t sinceBalanced = 0;
    for (const std::string& name : waiting) {
        // Example: with 10000 objects stored the tree is rebalanced every 2500 names, and below
        // 4096 objects every 1024; names that are skipped count too.
        if (++sinceBalanced >= std::max<std::size_t>(1024, mObjects.size() / 4)) {
            mWorld.rebalance();
            sinceBalanced = 0;
        }
        auto it = mObjects.find(name);
        // Removed or replaced (and added) meanwhile: nothing waits under the name.
        if (it == mObjects.end() || mWorld.findObject(it->second.object->getBulletObject()))
            continue;
        // Treated like a refused addEntity: the object is destroyed, and the name joins mRefused
        // and loses its type record.
        if (!mWorld.addObject(*it->second.object)) {
            logCollision("node " + name + " refused by the collision world");
            destroy(it->second);
            mObjects.erase(it);
            mShapeTypes.erase(name);
            mRefused.insert(name);
        }
    }
    mWorld.rebalance();
}

void IPhysicsEngineMag::syncObject(const ICollisionNode& node)
{
    auto it = mObjects.find(node.getName());
    // Names never added, or refused, are ignored without a message, unlike in removal.
    if (it == mObjects.end())
        return;
    // With always false, a scale equal to the current one is not set again.
    place(*it->second.object, node, false);
}

void IPhysicsEngineMag::collide()
{
    // Waiting objects enter first, even while a bulk is open, so the contacts cover every stored
    // object.
    addWaiting();
    mWorld.performCollisionDetection();
    mContacts.clear();
    for (const IcollisionInfo& info : mWorld.getCollisionInfos()) {
        CollisionContact contact;
        // A Bullet object without a wrapper gives an empty name.
        if (info.objectA)
            contact.entityNameA = info.objectA->name();
        if (info.objectB)
            contact.entityNameB = info.objectB->name();
        // Only the points are copied; the manifold normals are not passed on.
        contact.points = info.points;
        mContacts.push_back(std::move(contact));
    }
}

void IPhysicsEngineMag::rayTest(const Ray& ray, float length)
{
    addWaiting();
    mRayHits.clear();
    // The callback takes the world, the ray and its length; getResults gives the hits in the
    // callback's order, which mRayHits keeps.
    RayResultCallback callback(mWorld, ray, length);
    mWorld.rayTest(callback);
    std::vector<IraycollisionInfo> results;
    callback.getResults(results);
    mRayHits.reserve(results.size());
    for (const IraycollisionInfo& info : results) {
        RayHit hit;
        hit.hitPoint = info.hitPoint;
        hit.hitNormal = info.hitNormal;
        hit.entityName = info.object->name();
        hit.hitFraction = info.hitFraction;
        mRayHits.push_back(std::move(hit));
    }
}
