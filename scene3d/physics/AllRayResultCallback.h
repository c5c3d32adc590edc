#pragma once

#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>

#include <vector>

namespace yake {
namespace bulletphyics {

// Collects every hit along the whole ray, in ascending hit fraction. Its
// closest hit fraction stays 1 so Bullet reports every object on the ray.
// One object gives one hit per fraction (a plane's two triangles give one).
class AllRayResultCallback : public btCollisionWorld::RayResultCallback
{
public:
    struct Hit
    {
        const btCollisionObject* object;
        btCollisionWorld::LocalShapeInfo shapeInfo;
        btVector3 normal;
        btScalar fraction;
        btVector3 point;
    };

    AllRayResultCallback(const btVector3& rayStart, const btVector3& rayEnd);

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normalInWorldSpace) override;

    const btVector3& getRayStart() const { return mRayStart; }
    const btVector3& getRayEnd() const { return mRayEnd; }
    const std::vector<Hit>& getHits() const { return mHits; }

private:
    btVector3 mRayStart;
    btVector3 mRayEnd;
    btVector3 mHitNormal;
    btVector3 mHitPoint;
    std::vector<Hit> mHits;
};

} // namespace bulletphyics
} // namespace yake
