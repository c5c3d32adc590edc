/*
 * Stands in for an engine camera in tests: each setter stores its argument in a public field the
 * test can read back, and the getters return those fields. Pose calls do simple arithmetic on
 * position and orientation. Pitch, yaw and lookAt are only added up or counted and never turn the
 * camera. The viewport ray is whatever the test put in ray, and each query of it records its
 * coordinates.
 */
#pragma once

// A camera of the recording graphics world: poses and settings are kept, the
// viewport ray is what the test sets.

#include "platform/corelane/ICamera.h"

#include <string>

namespace recording {

class RecordingCamera : public yake::graphics::ICamera
{
public:
    explicit RecordingCamera(std::string name) : name(std::move(name)) {}

    std::string getName() const override { return name; }
    void setPosition(const yake::math::Vector3& p) override { position = p; }
    yake::math::Vector3 getPosition() const override { return position; }
    void setOrientation(const yake::math::Quaternion& q) override { orientation = q; }
    yake::math::Quaternion getOrientation() const override { return orientation; }
    // Rotates the camera's forward -Z axis by orientation, so with the default identity
    // orientation this gives (0,0,-1).
    yake::math::Vector3 getDirection() const override { return orientation * yake::math::Vector3(0, 0, -1); }
    // Records the target and counts the calls but leaves orientation alone, so getDirection does
    // not change.
    void lookAt(const yake::math::Vector3& target) override
    {
        lookedAt = target;
        ++lookAts;
    }
    // The offset is in camera space: it is rotated by orientation before being added, so (0,0,-1)
    // with the identity orientation moves position one unit along -Z.
    void moveRelative(const yake::math::Vector3& offset) override { position += orientation * offset; }
    void pitch(yake::math::Real degrees) override { pitched += degrees; }
    void yaw(yake::math::Real degrees) override { yawed += degrees; }
    void rotate(const yake::math::Quaternion& q) override { orientation = orientation * q; }
    void setFixedYawAxis(const yake::math::Vector3& axis) override { yawAxis = axis; }
    void setNearClipDistance(yake::math::Real d) override { nearClip = d; }
    void setFarClipDistance(yake::math::Real d) override { farClip = d; }
    void setFOVy(yake::math::Real radians) override { fovy = radians; }
    yake::math::Real getFOVy() const override { return fovy; }
    void setAspectRatio(yake::math::Real r) override { aspect = r; }
    yake::math::Real getAspectRatio() const override { return aspect; }
    void setLodBias(yake::math::Real b) override { lodBias = b; }
    void setProjectionType(int p) override { projection = p; }
    void setOrthoWindowHeight(yake::math::Real h) override { orthoHeight = h; }
    int getProjectionType() const override { return projection; }
    // The interface makes this const, so the queried coordinates go into mutable fields; -1 left
    // in them means no ray was asked for.
    yake::math::Ray getCameraToViewportRay(yake::math::Real x, yake::math::Real y) const override
    {
        lastRayX = x;
        lastRayY = y;
        return ray;
    }
    Ogre::Camera* getEngineCamera() const override { return nullptr; }

    std::string name;
    yake::math::Vector3 position, lookedAt, yawAxis;
    yake::math::Quaternion orientation;
    yake::math::Real pitched = 0, yawed = 0, nearClip = 0, farClip = 0, fovy = 0, aspect = 0, lodBias = 1, orthoHeight = 0;
    int lookAts = 0;
    int projection = PROJECTION_PERSPECTIVE;
    yake::math::Ray ray;
    mutable yake::math::Real lastRayX = -1, lastRayY = -1;
};

} // namespace recording
