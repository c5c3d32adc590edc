#pragma once

#include "platform/corelane/Vector3.h"

class btCollisionShape;

namespace yake {
namespace bulletphyics {

// A collision shape of the wrapper; owns its Bullet shape.
class Icollisionshape
{
public:
    virtual ~Icollisionshape();

    virtual void setScale(float x, float y, float z);
    virtual math::Vector3 getScale() const;
    // Only the plane shape keeps bounds; the others ignore them.
    virtual void setLocalBounds(const math::Vector3& min, const math::Vector3& max);
    virtual void setMargin(float margin);
    virtual float getMargin() const;

    btCollisionShape* getBulletShape() const { return mShape; }

    Icollisionshape(const Icollisionshape&) = delete;
    Icollisionshape& operator=(const Icollisionshape&) = delete;

protected:
    explicit Icollisionshape(btCollisionShape* shape) : mShape(shape) {}

    btCollisionShape* mShape;
};

} // namespace bulletphyics
} // namespace yake
