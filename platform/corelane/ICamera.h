#pragma once

#include "platform/corelane/GraphicsEntity.h"
#include "platform/corelane/Quaternion.h"
#include "platform/corelane/Ray.h"
#include "platform/corelane/Vector3.h"

namespace Ogre {
class Camera;
}

namespace yake {
namespace graphics {

// A camera of a graphics world. Angles in degrees unless said otherwise.
class ICamera : public GraphicsEntity
{
public:
    enum Projection { PROJECTION_ORTHOGRAPHIC = 0, PROJECTION_PERSPECTIVE = 1 };

    virtual void setPosition(const math::Vector3& position) = 0;
    virtual math::Vector3 getPosition() const = 0;
    virtual void setOrientation(const math::Quaternion& orientation) = 0;
    virtual math::Quaternion getOrientation() const = 0;
    // The direction the camera looks in (its -z axis), unit length.
    virtual math::Vector3 getDirection() const = 0;
    virtual void lookAt(const math::Vector3& target) = 0;
    // Moves by a vector given in the camera's own axes.
    virtual void moveRelative(const math::Vector3& offset) = 0;
    virtual void pitch(math::Real degrees) = 0;
    virtual void yaw(math::Real degrees) = 0;
    virtual void rotate(const math::Quaternion& rotation) = 0;
    // Yawing turns about this world axis (the zero vector frees it).
    virtual void setFixedYawAxis(const math::Vector3& axis) = 0;

    virtual void setNearClipDistance(math::Real distance) = 0;
    virtual void setFarClipDistance(math::Real distance) = 0;
    // Vertical field of view in radians.
    virtual void setFOVy(math::Real radians) = 0;
    virtual math::Real getFOVy() const = 0;
    virtual void setAspectRatio(math::Real ratio) = 0;
    virtual math::Real getAspectRatio() const = 0;
    // Level-of-detail bias (1 normal; larger keeps detail further away).
    virtual void setLodBias(math::Real bias) = 0;
    virtual void setProjectionType(int projection) = 0;
    // The height of the view an orthographic projection shows (scene units);
    // cameras without one ignore it.
    virtual void setOrthoWindowHeight(math::Real) {}
    virtual int getProjectionType() const = 0;

    // The ray through the viewport point (x, y), each in [0, 1] from the top left.
    virtual math::Ray getCameraToViewportRay(math::Real x, math::Real y) const = 0;

    // The engine's camera; null where there is no engine.
    virtual Ogre::Camera* getEngineCamera() const = 0;
};

} // namespace graphics
} // namespace yake
