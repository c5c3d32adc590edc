#pragma once

#include "scene3d/physics/IcollisionInfo.h"

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

class btCollisionWorld;
class btCollisionDispatcher;
class btDbvtBroadphase;
class btDefaultCollisionConfiguration;
class btCollisionObject;
struct btOverlapFilterCallback;

namespace yake {
namespace bulletphyics {

class Icollisionshapeobject;

class RayResultCallback;

// The Bullet collision world (detection only) with its broadphase, dispatcher
// and the map from Bullet objects to the wrapper's objects. The broadphase is
// a bounding-volume tree: an axis sweep costs a pass over every object for
// each object added among others of the same extent (a stack of models).
class Collisionworld
{
public:
    // The most objects the world takes: a scene of the most models a scene
    // may hold, with its house.
    static constexpr std::size_t kMaxObjects = 32766;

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
    // Rebuilds the broadphase's tree balanced (objects added at one place
    // hang one below the other).
    void rebalance();
    // The wrapper of a Bullet object, or null.
    Icollisionshapeobject* findObject(const btCollisionObject* object) const;
    std::size_t getObjectCount() const { return mObjects.size(); }

    // Discrete collision detection, then the contact infos rebuilt from every
    // manifold that holds points. Objects are placed, never simulated: a pair
    // of two sleeping objects is never kept (a stack of models would fill the
    // pair cache with pairs nobody asks about); an awake object's pairs are
    // found here, and a pair stays with its manifold until its objects part.
    void performCollisionDetection();
    // The broadphase's pairs (tests and benchmarks).
    int getPairCount() const;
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
    // Pairs of every awake object with what its bounds overlap, into the pair cache.
    void addPairsOfAwakeObjects();
    // Pairs whose objects' bounds no longer overlap go, with their manifolds.
    void removeParted();
    btDbvtBroadphase* makeBroadphase() const;

    std::unique_ptr<btDefaultCollisionConfiguration> mConfiguration;
    std::unique_ptr<btCollisionDispatcher> mDispatcher;
    std::unique_ptr<btOverlapFilterCallback> mPairFilter;
    std::unique_ptr<btDbvtBroadphase> mBroadphase;
    std::unique_ptr<btCollisionWorld> mWorld;
    std::vector<IcollisionInfo> mInfos;
    std::unordered_map<const btCollisionObject*, Icollisionshapeobject*> mObjects;
    bool mBoundsOutdated = false;
};

} // namespace bulletphyics
} // namespace yake
