/*
 * Carries ICamera calls over to Ogre. Placement and turning go to the camera's scene node. Lens
 * settings (clip distances, field of view, aspect, LOD bias, projection) go to the Ogre::Camera.
 * Vectors and quaternions are converted through the OgreMaths helpers. The Ogre::Camera itself is
 * never moved here, so its node's transform is the camera's transform.
 */
#include "platform/corelane/graphics_ogre/OgreCamera.h"

#include <cmath>

#include "platform/corelane/graphics_ogre/OgreMaths.h"

#include <Ogre.h>

namespace yake {
namespace graphics {
namespace ogre {

std::string OgreCamera::getName() const
{
    return mCamera->getName();
}

void OgreCamera::setPosition(const math::Vector3& position)
{
    mNode->setPosition(toOgre(position));
}

math::Vector3 OgreCamera::getPosition() const
{
    return fromOgre(mNode->getPosition());
}

void OgreCamera::setOrientation(const math::Quaternion& orientation)
{
    mNode->setOrientation(toOgre(orientation));
}

math::Quaternion OgreCamera::getOrientation() const
{
    return fromOgre(mNode->getOrientation());
}

math::Vector3 OgreCamera::getDirection() const
{
    // An Ogre camera looks down its local -z axis, so the node's orientation applied to -z is the
    // view direction.
    return fromOgre(mNode->getOrientation() * Ogre::Vector3::NEGATIVE_UNIT_Z);
}

void OgreCamera::lookAt(const math::Vector3& target)
{
    // TS_WORLD makes target a world position instead of one relative to the node's parent.
    mNode->lookAt(toOgre(target), Ogre::Node::TS_WORLD);
}

void OgreCamera::moveRelative(const math::Vector3& offset)
{
    // TS_LOCAL moves along the node's own axes, so (0,0,-1) steps one unit along the view
    // direction.
    mNode->translate(toOgre(offset), Ogre::Node::TS_LOCAL);
}

void OgreCamera::pitch(math::Real degrees)
{
    // Ogre's pitch defaults to local space, so this tilts about the camera's own x axis.
    mNode->pitch(Ogre::Degree(degrees));
}

void OgreCamera::yaw(math::Real degrees)
{
    // With a fixed yaw axis the node turns about that world axis.
    mNode->yaw(Ogre::Degree(degrees), Ogre::Node::TS_WORLD);
}

void OgreCamera::rotate(const math::Quaternion& rotation)
{
    mNode->rotate(toOgre(rotation));
}

void OgreCamera::setFixedYawAxis(const math::Vector3& axis)
{
    const Ogre::Vector3 a = toOgre(axis);
    // A zero axis turns the fixed yaw axis off. Ogre still takes an axis argument, so UNIT_Y is
    // passed in that case.
    mNode->setFixedYawAxis(a.squaredLength() > 0, a.squaredLength() > 0 ? a : Ogre::Vector3::UNIT_Y);
}

void OgreCamera::setNearClipDistance(math::Real distance)
{
    mCamera->setNearClipDistance(distance);
}

void OgreCamera::setFarClipDistance(math::Real distance)
{
    mCamera->setFarClipDistance(distance);
}

void OgreCamera::setFOVy(math::Real radians)
{
    mCamera->setFOVy(Ogre::Radian(radians));
}

math::Real OgreCamera::getFOVy() const
{
    return mCamera->getFOVy().valueRadians();
}

void OgreCamera::setAspectRatio(math::Real ratio)
{
    // A zero or negative ratio is ignored and the previous ratio stays.
    if (ratio > 0)
        mCamera->setAspectRatio(ratio);
}

math::Real OgreCamera::getAspectRatio() const
{
    return mCamera->getAspectRatio();
}

void OgreCamera::setLodBias(math::Real bias)
{
    mCamera->setLodBias(bias);
}

void OgreCamera::setOrthoWindowHeight(math::Real height)
{
    // The isfinite test also turns away NaN and infinity, keeping the previous height.
    if (height > 0 && std::isfinite(height))
        mCamera->setOrthoWindowHeight(height);
}

void OgreCamera::setProjectionType(int projection)
{
    // Any value other than PROJECTION_ORTHOGRAPHIC selects perspective.
    mCamera->setProjectionType(projection == PROJECTION_ORTHOGRAPHIC ? Ogre::PT_ORTHOGRAPHIC : Ogre::PT_PERSPECTIVE);
}

int OgreCamera::getProjectionType() const
{
    return mCamera->getProjectionType() == Ogre::PT_ORTHOGRAPHIC ? PROJECTION_ORTHOGRAPHIC : PROJECTION_PERSPECTIVE;
}

math::Ray OgreCamera::getCameraToViewportRay(math::Real x, math::Real y) const
{
    // Ogre takes x and y as fractions of the viewport, so (0.5, 0.5) is its centre.
    const Ogre::Ray ray = mCamera->getCameraToViewportRay(x, y);
    math::Ray r;
    r.origin = fromOgre(ray.getOrigin());
    r.direction = fromOgre(ray.getDirection());
    return r;
}

} // namespace ogre
} // namespace graphics
} // namespace yake
