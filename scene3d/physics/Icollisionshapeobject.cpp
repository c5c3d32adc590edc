/*
 * Wraps one btCollisionObject under a node name. An offset separates the node's position from the
 * stored origin. The Collisionworld is told whenever a change moves the object's bounds. The shape
 * is borrowed: setShape gives its Bullet shape to the object, and the caller keeps it alive.
 */
#include "scene3d/physics/Icollisionshapeobject.h"

#include "scene3d/physics/BulletConvert.h"
#include "scene3d/physics/Collisionworld.h"
#include "scene3d/physics/Icollisionshape.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionShapes/btCollisionShape.h>

namespace yake {
namespace bulletphyics {

Icollisionshapeobject::Icollisionshapeobject(const std::string& name, Collisionworld& world)
    : mName(name), mObject(new btCollisionObject), mWorld(world)
{
}

// Runs before mObject is freed, so the world removes an object that still exists.
Icollisionshapeobject::~Icollisionshapeobject() { mWorld.removeObject(*this); }

bool Icollisionshapeobject::setPosition(const math::Vector3& p)
{
    if (!isFinite(p))
        return false;
    const btVector3 origin = toBullet(mOffset + p);
    // An unchanged origin does not mark the bounds outdated, so syncing a node that has not moved
    // triggers no bounds update.
    if (origin != mObject->getWorldTransform().getOrigin()) {
        mObject->getWorldTransform().setOrigin(origin);
        mWorld.markBoundsOutdated();
    }
    return true;
}

bool Icollisionshapeobject::setOrientation(const math::Quaternion& q)
{
    if (!isUsableRotation(q))
        return false;
    btMatrix3x3 basis;
    basis.setRotation(toBullet(q));
    if (!(basis == mObject->getWorldTransform().getBasis())) {
        mObject->getWorldTransform().setBasis(basis);
        mWorld.markBoundsOutdated();
    }
    return true;
}

math::Vector3 Icollisionshapeobject::getShapeScale() const
{
    return mShape ? mShape->getScale() : math::Vector3::UNIT_SCALE;
}

math::Vector3 Icollisionshapeobject::getPosition() const
{
    // Example: offset (0, 1, 0) and p (2, 0, 0) store origin (2, 1, 0), and this returns (2, 0, 0)
    // again.
    return fromBullet(mObject->getWorldTransform().getOrigin()) - mOffset;
}

math::Quaternion Icollisionshapeobject::getOrientation() const
{
    return fromBullet(mObject->getWorldTransform().getRotation());
}

bool Icollisionshapeobject::setShapeScale(float x, float y, float z)
{
    // Without a shape there is nothing to scale, so the call fails just as it does for a value
    // that is not finite.
    if (!mShape || !isFinite(math::Vector3(x, y, z)))
        return false;
    mShape->setScale(x, y, z);
    mWorld.markBoundsOutdated();
    return true;
}

void Icollisionshapeobject::setShape(Icollisionshape* shape)
{
    // The object does not own the shape; null takes the Bullet shape off the object as well.
    mShape = shape;
    mObject->setCollisionShape(shape ? shape->getBulletShape() : nullptr);
}

void Icollisionshapeobject::setActivationState(int state) { mObject->setActivationState(state); }

int Icollisionshapeobject::getActivationState() const { return mObject->getActivationState(); }

} // namespace bulletphyics
} // namespace yake
