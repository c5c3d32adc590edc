#include "scene3d/physics/Collisionworld.h"

#include "scene3d/physics/BulletConvert.h"
#include "scene3d/physics/Icollisionshapeobject.h"
#include "scene3d/physics/RayResultCallback.h"
#include "scene3d/physics/AllRayResultCallback.h"

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/Gimpact/btGImpactCollisionAlgorithm.h>

namespace yake {
namespace bulletphyics {

namespace {

// A pair is kept only when the groups and masks let its objects meet and
// one of them is awake.
struct AwakePairsOnly : public btOverlapFilterCallback
{
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override
    {
        if (!(a->m_collisionFilterGroup & b->m_collisionFilterMask) || !(b->m_collisionFilterGroup & a->m_collisionFilterMask))
            return false;
        const auto* objectA = static_cast<const btCollisionObject*>(a->m_clientObject);
        const auto* objectB = static_cast<const btCollisionObject*>(b->m_clientObject);
        return (objectA && objectA->isActive()) || (objectB && objectB->isActive());
    }
};

// The broadphase handle of every object whose bounds overlap the box.
struct OverlapCollector : public btBroadphaseAabbCallback
{
    std::vector<btBroadphaseProxy*> found;

    bool process(const btBroadphaseProxy* proxy) override
    {
        found.push_back(const_cast<btBroadphaseProxy*>(proxy));
        return true;
    }
};

} // namespace

// The tree needs no box: the bounds are those of the world the callers
// place objects in, and scene values beyond them are refused before.
Collisionworld::Collisionworld(float, float, float, float, float, float)
    : mConfiguration(new btDefaultCollisionConfiguration)
    , mDispatcher(new btCollisionDispatcher(mConfiguration.get()))
    , mPairFilter(new AwakePairsOnly)
    , mBroadphase(makeBroadphase())
    , mWorld(new btCollisionWorld(mDispatcher.get(), mBroadphase.get(), mConfiguration.get()))
{
    btGImpactCollisionAlgorithm::registerAlgorithm(mDispatcher.get());
}

btDbvtBroadphase* Collisionworld::makeBroadphase() const
{
    auto* broadphase = new btDbvtBroadphase;
    broadphase->getOverlappingPairCache()->setOverlapFilterCallback(mPairFilter.get());
    // The tree finds no pairs of its own (each object added or moved would be
    // tested against every one it overlaps, all of them for models stacked
    // at one place): the awake objects' pairs are made when contacts are asked.
    broadphase->m_deferedcollide = true;
    return broadphase;
}

Collisionworld::~Collisionworld()
{
    mInfos.clear();
    for (const auto& entry : mObjects)
        mWorld->removeCollisionObject(const_cast<btCollisionObject*>(entry.first));
    mObjects.clear();
    // The world before what it stands on.
    mWorld.reset();
    mBroadphase.reset();
    mDispatcher.reset();
    mConfiguration.reset();
}

bool Collisionworld::addObject(Icollisionshapeobject& object)
{
    btCollisionObject* bullet = object.getBulletObject();
    if (mObjects.count(bullet) || mObjects.size() >= kMaxObjects || !bullet->getCollisionShape())
        return false;
    mObjects[bullet] = &object;
    mWorld->addCollisionObject(bullet, 1, 1);
    return true;
}

bool Collisionworld::removeObject(Icollisionshapeobject& object)
{
    auto it = mObjects.find(object.getBulletObject());
    if (it == mObjects.end())
        return false;
    mWorld->removeCollisionObject(object.getBulletObject());
    mObjects.erase(it);
    // Infos may name the object: they go with it.
    for (IcollisionInfo& info : mInfos) {
        if (info.objectA == &object)
            info.objectA = nullptr;
        if (info.objectB == &object)
            info.objectB = nullptr;
    }
    return true;
}

void Collisionworld::shapeChanged(Icollisionshapeobject& object)
{
    btCollisionObject* bullet = object.getBulletObject();
    if (mObjects.count(bullet) && bullet->getBroadphaseHandle())
        mBroadphase->getOverlappingPairCache()->cleanProxyFromPairs(bullet->getBroadphaseHandle(), mDispatcher.get());
    markBoundsOutdated();
}

void Collisionworld::removeAllObjects()
{
    mInfos.clear();
    // Objects that are not ours (none but in tests) go the usual way.
    if (static_cast<std::size_t>(mWorld->getNumCollisionObjects()) != mObjects.size()) {
        while (!mObjects.empty())
            removeObject(*mObjects.begin()->second);
        return;
    }
    // The pairs' algorithms (and their manifolds) back to the dispatcher, in one pass.
    btOverlappingPairCache* pairs = mBroadphase->getOverlappingPairCache();
    btBroadphasePairArray& array = pairs->getOverlappingPairArray();
    for (int i = 0; i < array.size(); ++i)
        pairs->cleanOverlappingPair(array[i], mDispatcher.get());
    // Without their handles the objects are not looked for in the broadphase
    // that goes now: its tree goes whole, then the handles are freed as its
    // destroyProxy frees them; a fresh broadphase takes its place.
    std::vector<btBroadphaseProxy*> handles;
    handles.reserve(mObjects.size());
    for (const auto& entry : mObjects) {
        auto* bullet = const_cast<btCollisionObject*>(entry.first);
        if (bullet->getBroadphaseHandle())
            handles.push_back(bullet->getBroadphaseHandle());
        bullet->setBroadphaseHandle(nullptr);
    }
    mObjects.clear();
    mWorld.reset();
    mBroadphase.reset(makeBroadphase());
    for (btBroadphaseProxy* handle : handles)
        btAlignedFree(handle);
    mWorld.reset(new btCollisionWorld(mDispatcher.get(), mBroadphase.get(), mConfiguration.get()));
    mBoundsOutdated = false;
}

void Collisionworld::rebalance()
{
    mBroadphase->optimize();
}

Icollisionshapeobject* Collisionworld::findObject(const btCollisionObject* object) const
{
    auto it = mObjects.find(object);
    return it == mObjects.end() ? nullptr : it->second;
}

int Collisionworld::getPairCount() const
{
    return mBroadphase->getOverlappingPairCache()->getNumOverlappingPairs();
}

void Collisionworld::addPairsOfAwakeObjects()
{
    btOverlappingPairCache* pairs = mBroadphase->getOverlappingPairCache();
    for (const auto& entry : mObjects) {
        btCollisionObject* object = entry.second->getBulletObject();
        btBroadphaseProxy* own = object->getBroadphaseHandle();
        if (!own || !object->isActive())
            continue;
        OverlapCollector overlaps;
        mBroadphase->aabbTest(own->m_aabbMin, own->m_aabbMax, overlaps);
        // The tree's leaves are a little larger than the objects' bounds.
        for (btBroadphaseProxy* other : overlaps.found)
            if (other != own && TestAabbAgainstAabb2(own->m_aabbMin, own->m_aabbMax, other->m_aabbMin, other->m_aabbMax))
                pairs->addOverlappingPair(own, other); // an existing pair stays as it is
    }
}

void Collisionworld::removeParted()
{
    // The tree lets go of parted pairs a few at a time; a pair is kept
    // exactly while its objects' bounds overlap, so no old manifold is listed.
    btOverlappingPairCache* pairs = mBroadphase->getOverlappingPairCache();
    btBroadphasePairArray& array = pairs->getOverlappingPairArray();
    std::vector<std::pair<btBroadphaseProxy*, btBroadphaseProxy*>> parted;
    for (int i = 0; i < array.size(); ++i) {
        const btBroadphasePair& pair = array[i];
        if (!TestAabbAgainstAabb2(pair.m_pProxy0->m_aabbMin, pair.m_pProxy0->m_aabbMax, pair.m_pProxy1->m_aabbMin,
                                  pair.m_pProxy1->m_aabbMax))
            parted.emplace_back(pair.m_pProxy0, pair.m_pProxy1);
    }
    for (const auto& pair : parted)
        pairs->removeOverlappingPair(pair.first, pair.second, mDispatcher.get());
}

void Collisionworld::performCollisionDetection()
{
    // As Bullet's discrete detection, with parted pairs gone and the awake
    // objects' pairs made before the pairs are dispatched.
    mWorld->updateAabbs(); // every object's bounds
    removeParted();
    addPairsOfAwakeObjects();
    mDispatcher->dispatchAllCollisionPairs(mBroadphase->getOverlappingPairCache(), mWorld->getDispatchInfo(),
                                           mDispatcher.get());
    mBoundsOutdated = false;
    mInfos.clear();
    const int count = mDispatcher->getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* manifold = mDispatcher->getManifoldByIndexInternal(i);
        const int points = manifold->getNumContacts();
        if (points == 0)
            continue;
        IcollisionInfo info;
        info.objectA = findObject(manifold->getBody0());
        info.objectB = findObject(manifold->getBody1());
        // Normals point towards the active object.
        const bool bActive = manifold->getBody1()->getActivationState() == ACTIVE_TAG;
        info.points.reserve(static_cast<std::size_t>(points));
        info.normals.reserve(static_cast<std::size_t>(points));
        for (int p = 0; p < points; ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            info.points.push_back(fromBullet(point.getPositionWorldOnB()));
            const btVector3 n = bActive ? -point.m_normalWorldOnB : point.m_normalWorldOnB;
            info.normals.push_back(fromBullet(n));
        }
        mInfos.push_back(std::move(info));
    }
}

void Collisionworld::rayTest(RayResultCallback& callback)
{
    if (mBoundsOutdated) {
        mWorld->updateAabbs();
        mBoundsOutdated = false;
    }
    AllRayResultCallback& collector = callback.getCollector();
    collector.m_collisionFilterMask = -1;
    mWorld->rayTest(collector.getRayStart(), collector.getRayEnd(), collector);
}

} // namespace bulletphyics
} // namespace yake
