/*
 * Passes scale and margin on to the Bullet shape a subclass hands to the constructor; the wrapper
 * owns that shape and deletes it.
 */
#include "scene3d/physics/Icollisionshape.h"

#include "scene3d/physics/BulletConvert.h"

#include <BulletCollision/CollisionShapes/btCollisionShape.h>

namespace yake {
namespace bulletphyics {

Icollisionshape::~Icollisionshape() { delete mShape; }

void Icollisionshape::setScale(float x, float y, float z) { mShape->setLocalScaling(btVector3(x, y, z)); }

math::Vector3 Icollisionshape::getScale() const { return fromBullet(mShape->getLocalScaling()); }

// Empty, so setLocalBounds can be called on any shape.
void Icollisionshape::setLocalBounds(const math::Vector3&, const math::Vector3&) {}

void Icollisionshape::setMargin(float margin) { mShape->setMargin(margin); }

float Icollisionshape::getMargin() const { return mShape->getMargin(); }

} // namespace bulletphyics
} // namespace yake
