#pragma once

#include "scene3d/physics/IcollisionInfo.h"

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

class btCollisionWorld;
class btCollisionDispatcher;
class btAxisSweep3;
class btDefaultCollisionConfiguration;
class btCollisionObject;

namespace yake {
namespace bulletphyics {

class Icollisionshapeobject;

class RayResultCallback;

// The Bullet collision world (detection only) with its broadphase, dispatcher
// and the map from Bullet objects to the wrapper's objects.
class Collisionworld
{
public:
    // The axis sweep's fixed number of object handles.
    static constexpr std::size_t kMaxHandles = 16384;

    Collisionworld(float minX, float minY, float minZ, float maxX, float maxY, float maxZ);
    virtual ~Collisionworld();

    // Maps the object and adds its Bullet object with group 1 and mask 1.
    // False (nothing added) when it is there already or the broadphase is full.
    bool addObject(Icollisionshapeobject& object);
    // Unmaps the object and takes its Bullet object out; false when it was not mapped.
    bool removeObject(Icollisionshapeobject& object);
    // Unmaps every object and takes them all out at once (one by one, each
    // would cost a pass over every pair and over the broadphase's sorted edges).
    void removeAllObjects();
    // The wrapper of a Bullet object, or null.
    Icollisionshapeobject* findObject(const btCollisionObject* object) const;
    std::size_t getObjectCount() const { return mObjects.size(); }

    // Discrete collision detection, then the contact infos rebuilt from every
    // manifold that holds points.
    void performCollisionDetection();
    const std::vector<IcollisionInfo>& getCollisionInfos() const { return mInfos; }

    // Rays meet objects by the broadphase's bounds: those outdated by a move
    // since the last detection are brought up to date first.
    void rayTest(RayResultCallback& callback);
    // An object moved, turned or was scaled.
    void markBoundsOutdated() { mBoundsOutdated = true; }
    // The object collides with another shape: what its pairs kept of the old one goes.
    void shapeChanged(Icollisionshapeobject& object);

    btCollisionWorld* getBulletWorld() const { return mWorld.get(); }

    Collisionworld(const Collisionworld&) = delete;
    Collisionworld& operator=(const Collisionworld&) = delete;

private:
    // The broadphase's box: minimum x, y, z, then maximum x, y, z.
    float mBounds[6];
    std::unique_ptr<btDefaultCollisionConfiguration> mConfiguration;
    std::unique_ptr<btCollisionDispatcher> mDispatcher;
    std::unique_ptr<btAxisSweep3> mBroadphase;
    std::unique_ptr<btCollisionWorld> mWorld;
    std::vector<IcollisionInfo> mInfos;
    std::unordered_map<const btCollisionObject*, Icollisionshapeobject*> mObjects;
    bool mBoundsOutdated = false;
};

} // namespace bulletphyics
} // namespace yake
