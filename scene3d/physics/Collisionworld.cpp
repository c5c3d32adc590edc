#include "scene3d/physics/Collisionworld.h"

#include "scene3d/physics/BulletConvert.h"
#include "scene3d/physics/Icollisionshapeobject.h"
#include "scene3d/physics/RayResultCallback.h"
#include "scene3d/physics/AllRayResultCallback.h"

#include <BulletCollision/BroadphaseCollision/btAxisSweep3.h>
#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>
#include <BulletCollision/CollisionDispatch/btCollisionDispatcher.h>
#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionDispatch/btDefaultCollisionConfiguration.h>
#include <BulletCollision/Gimpact/btGImpactCollisionAlgorithm.h>

namespace yake {
namespace bulletphyics {

namespace {

// The axis sweep (with its ray accelerator), which can let go of a handle's
// accelerator proxy when the whole broadphase goes without sorting anything.
class AxisSweep : public btAxisSweep3
{
public:
    using btAxisSweep3::btAxisSweep3;

    void releaseRayProxy(btBroadphaseProxy* proxy, btDispatcher* dispatcher)
    {
        auto* handle = static_cast<Handle*>(proxy);
        if (handle && m_raycastAccelerator && handle->m_dbvtProxy) {
            m_raycastAccelerator->destroyProxy(handle->m_dbvtProxy, dispatcher);
            handle->m_dbvtProxy = nullptr;
        }
    }
};

} // namespace

Collisionworld::Collisionworld(float minX, float minY, float minZ, float maxX, float maxY, float maxZ)
    : mBounds{minX, minY, minZ, maxX, maxY, maxZ}
    , mConfiguration(new btDefaultCollisionConfiguration)
    , mDispatcher(new btCollisionDispatcher(mConfiguration.get()))
    , mBroadphase(new AxisSweep(btVector3(minX, minY, minZ), btVector3(maxX, maxY, maxZ),
                                static_cast<unsigned short>(kMaxHandles)))
    , mWorld(new btCollisionWorld(mDispatcher.get(), mBroadphase.get(), mConfiguration.get()))
{
    btGImpactCollisionAlgorithm::registerAlgorithm(mDispatcher.get());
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
    if (mObjects.count(bullet) || mObjects.size() >= kMaxHandles || !bullet->getCollisionShape())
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
    // that goes now; a fresh one takes its place.
    for (const auto& entry : mObjects) {
        auto* bullet = const_cast<btCollisionObject*>(entry.first);
        static_cast<AxisSweep*>(mBroadphase.get())->releaseRayProxy(bullet->getBroadphaseHandle(), mDispatcher.get());
        bullet->setBroadphaseHandle(nullptr);
    }
    mObjects.clear();
    mWorld.reset();
    mBroadphase.reset(new AxisSweep(btVector3(mBounds[0], mBounds[1], mBounds[2]),
                                    btVector3(mBounds[3], mBounds[4], mBounds[5]),
                                    static_cast<unsigned short>(kMaxHandles)));
    mWorld.reset(new btCollisionWorld(mDispatcher.get(), mBroadphase.get(), mConfiguration.get()));
    mBoundsOutdated = false;
}

Icollisionshapeobject* Collisionworld::findObject(const btCollisionObject* object) const
{
    auto it = mObjects.find(object);
    return it == mObjects.end() ? nullptr : it->second;
}

void Collisionworld::performCollisionDetection()
{
    mWorld->performDiscreteCollisionDetection(); // updates every object's bounds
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
