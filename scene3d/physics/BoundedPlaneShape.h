#pragma once

#include <BulletCollision/CollisionShapes/btStaticPlaneShape.h>

namespace yake {
namespace bulletphyics {

// Bullet's static plane answers endless bounds whatever its local box; this
// one answers its local box moved by the object's transform, so the plane
// takes part in the broadphase and in ray tests only where its face stands.
ATTRIBUTE_ALIGNED16(class) BoundedPlaneShape : public btStaticPlaneShape
{
public:
    BT_DECLARE_ALIGNED_ALLOCATOR();

    BoundedPlaneShape(const btVector3& normal, btScalar constant);

    void setLocalBounds(const btVector3& min, const btVector3& max);
    void getAabb(const btTransform& t, btVector3& aabbMin, btVector3& aabbMax) const override;
};

} // namespace bulletphyics
} // namespace yake
