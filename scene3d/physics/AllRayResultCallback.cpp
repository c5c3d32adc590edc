#include "scene3d/physics/AllRayResultCallback.h"

#include <algorithm>
#include <cmath>

namespace yake {
namespace bulletphyics {

namespace {

// Two hits on one object this close in fraction are one crossing reported
// twice (a plane's two triangles meet under the ray).
bool sameFraction(btScalar a, btScalar b)
{
    return std::fabs(a - b) <= btScalar(1e-6) * std::max(std::fabs(a), std::fabs(b));
}

} // namespace

AllRayResultCallback::AllRayResultCallback(const btVector3& rayStart, const btVector3& rayEnd)
    : mRayStart(rayStart), mRayEnd(rayEnd), mHitNormal(0, 0, 0), mHitPoint(0, 0, 0)
{
    m_closestHitFraction = 1;
    m_collisionObject = nullptr;
}

btScalar AllRayResultCallback::addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace)
{
    const btCollisionObject* object = result.m_collisionObject;
    if (!object)
        return result.m_hitFraction;
    m_collisionObject = object;
    mHitNormal = normalInWorldSpace ? result.m_hitNormalLocal
                                    : object->getWorldTransform().getBasis() * result.m_hitNormalLocal;
    const btScalar f = result.m_hitFraction;
    mHitPoint = mRayStart * (btScalar(1) - f) + mRayEnd * f;

    for (const Hit& hit : mHits)
        if (hit.object == object && sameFraction(hit.fraction, f))
            return f;

    Hit hit;
    hit.object = object;
    hit.shapeInfo.m_shapePart = -1;
    hit.shapeInfo.m_triangleIndex = -1;
    if (result.m_localShapeInfo)
        hit.shapeInfo = *result.m_localShapeInfo;
    hit.normal = mHitNormal;
    hit.fraction = f;
    hit.point = mHitPoint;
    // Before the first greater fraction: equal fractions keep their arrival order.
    auto at = std::upper_bound(mHits.begin(), mHits.end(), f,
                               [](btScalar value, const Hit& h) { return value < h.fraction; });
    mHits.insert(at, hit);
    return f;
}

} // namespace bulletphyics
} // namespace yake
