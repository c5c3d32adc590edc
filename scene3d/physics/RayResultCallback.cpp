/*
 * Wraps one ray query. A Bullet collector gathers every hit between the ray's two ends, and
 * getResults maps each hit back to the world's wrapper object.
 */
#include "scene3d/physics/RayResultCallback.h"

#include "platform/win/MessageBox.h"
#include "scene3d/physics/AllRayResultCallback.h"
#include "scene3d/physics/BulletConvert.h"
#include "scene3d/physics/Collisionworld.h"

namespace yake {
namespace bulletphyics {

RayResultCallback::RayResultCallback(Collisionworld& world, const Ray& ray, float length)
    : mCollector(new AllRayResultCallback(toBullet(ray.origin), toBullet(ray.origin + ray.direction * length)))
    , mRay(ray)
    , mLength(length)
    , mWorld(world)
{
}

RayResultCallback::~RayResultCallback() = default;

void RayResultCallback::getResults(std::vector<IraycollisionInfo>& out) const
{
    for (const AllRayResultCallback::Hit& hit : mCollector->getHits()) {
        // The world maps Bullet's object back to its wrapper.
        Icollisionshapeobject* object = mWorld.findObject(hit.object);
        if (!object) {
            win::messageBox("error,RayResultCallback.cpp line 39");
            continue;
        }
        IraycollisionInfo info;
        info.hitPoint = fromBullet(hit.point);
        info.hitNormal = fromBullet(hit.normal);
        info.object = object;
        info.hitFraction = hit.fraction;
        out.push_back(info);
    }
}

} // namespace bulletphyics
} // namespace yake
