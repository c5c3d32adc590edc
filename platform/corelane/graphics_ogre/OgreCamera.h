/*
 * Declares the OGRE-backed ICamera. It keeps two raw pointers: the Ogre::Camera for lens settings
 * and the scene node that holds position and orientation. The class declares no destructor and
 * deletes neither pointer. engineNode exposes the node alongside the interface's getEngineCamera.
 */
#pragma once

#include "platform/corelane/ICamera.h"

namespace Ogre {
class SceneNode;
}

namespace yake {
namespace graphics {
namespace ogre {

// A camera over an Ogre::Camera carried by a node of its own; the node
// holds the position and orientation.
class OgreCamera : public ICamera
{
public:
    // Both pointers must be non-null and must outlive this object, because every method
    // dereferences one of them without a check.
    OgreCamera(Ogre::Camera* camera, Ogre::SceneNode* node) : mCamera(camera), mNode(node) {}

    std::string getName() const override;
    void setPosition(const math::Vector3& position) override;
    math::Vector3 getPosition() const override;
    void setOrientation(const math::Quaternion& orientation) override;
    math::Quaternion getOrientation() const override;
    math::Vector3 getDirection() const override;
    void lookAt(const math::Vector3& target) override;
    void moveRelative(const math::Vector3& offset) override;
    void pitch(math::Real degrees) override;
    void yaw(math::Real degrees) override;
    void rotate(const math::Quaternion& rotation) override;
    void setFixedYawAxis(const math::Vector3& axis) override;
    void setNearClipDistance(math::Real distance) override;
    void setFarClipDistance(math::Real distance) override;
    void setFOVy(math::Real radians) override;
    math::Real getFOVy() const override;
    void setAspectRatio(math::Real ratio) override;
    math::Real getAspectRatio() const override;
    void setLodBias(math::Real bias) override;
    void setProjectionType(int projection) override;
    void setOrthoWindowHeight(math::Real height) override;
    int getProjectionType() const override;
    math::Ray getCameraToViewportRay(math::Real x, math::Real y) const override;
    Ogre::Camera* getEngineCamera() const override { return mCamera; }

    Ogre::SceneNode* engineNode() const { return mNode; }

private:
    // Receives the lens calls: clip distances, field of view, aspect ratio, LOD bias, projection
    // and viewport rays.
    Ogre::Camera* mCamera;
    // Receives every position and orientation call, so moving this node moves the camera.
    Ogre::SceneNode* mNode;
};

} // namespace ogre
} // namespace graphics
} // namespace yake
