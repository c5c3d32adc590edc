#pragma once

#include "platform/corelane/Quaternion.h"
#include "platform/corelane/Vector3.h"

#include <memory>
#include <string>

class btCollisionObject;

namespace yake {
namespace bulletphyics {

class Collisionworld;
class Icollisionshape;

// A named collision object: one Bullet object placed with an offset, over a
// shape it does not own. Destroying it takes it out of the collision world.
class Icollisionshapeobject
{
public:
    Icollisionshapeobject(const std::string& name, Collisionworld& world);
    virtual ~Icollisionshapeobject();

    // Each setter refuses (false, nothing changed) values that are not finite.
    virtual bool setPosition(const math::Vector3& p);         // origin := offset + p
    virtual bool setOrientation(const math::Quaternion& q);   // w first
    virtual math::Vector3 getShapeScale() const;
    virtual math::Vector3 getPosition() const;                // origin - offset
    virtual math::Quaternion getOrientation() const;          // w first
    virtual bool setShapeScale(float x, float y, float z);

    std::string getName() const { return mName; }
    const std::string& name() const { return mName; }

    // The object collides with this shape from now on.
    void setShape(Icollisionshape* shape);
    Icollisionshape* getShape() const { return mShape; }
    void setOffset(const math::Vector3& offset) { mOffset = offset; }
    math::Vector3 getOffset() const { return mOffset; }
    // Bullet's activation setter (a disabled state stays).
    void setActivationState(int state);
    int getActivationState() const;

    btCollisionObject* getBulletObject() const { return mObject.get(); }

    Icollisionshapeobject(const Icollisionshapeobject&) = delete;
    Icollisionshapeobject& operator=(const Icollisionshapeobject&) = delete;

private:
    std::string mName;
    std::unique_ptr<btCollisionObject> mObject;
    Icollisionshape* mShape = nullptr;
    math::Vector3 mOffset;
    Collisionworld& mWorld;
};

} // namespace bulletphyics
} // namespace yake
