#pragma once

#include "platform/corelane/Vector3.h"
#include "scene3d/physics/IraycollisionInfo.h"

#include <memory>
#include <vector>

namespace yake {
namespace bulletphyics {

class AllRayResultCallback;
class Collisionworld;

// A ray from origin along direction for length, collecting every hit.
struct Ray
{
    math::Vector3 origin;
    math::Vector3 direction{1, 0, 0};
};

// One ray query: the collector is made with the ray's start and end; the
// world fills it (Collisionworld::rayTest) and getResults turns its hits into
// hits on the wrapper's objects, nearest first.
class RayResultCallback
{
public:
    RayResultCallback(Collisionworld& world, const Ray& ray, float length);
    virtual ~RayResultCallback();

    // A hit on a Bullet object without a wrapper shows "error,RayResultCallback.cpp line 39" and is skipped.
    void getResults(std::vector<IraycollisionInfo>& out) const;

    AllRayResultCallback& getCollector() { return *mCollector; }

private:
    std::unique_ptr<AllRayResultCallback> mCollector;
    Ray mRay;
    [[maybe_unused]] float mLength;   // the ray's length as given; the collector holds the end point
    Collisionworld& mWorld;
};

} // namespace bulletphyics
} // namespace yake
