#pragma once

#include <string>

#include "collab/SceneMessages.h"
#include "platform/corelane/Quaternion.h"
#include "platform/corelane/Vector3.h"

/// What shared editing needs of the scene: the 3D content (models and house
/// parts by local id) and the scene manager's placements of collaborators'
/// models. The 3D scene implements it; tests use a fake.
class INetScene
{
public:
    virtual ~INetScene() = default;

    virtual bool hasModel(int id) const = 0;
    virtual yake::math::Vector3 getModelPosition(int id) const = 0;
    virtual void setModelPosition(int id, const yake::math::Vector3& p) = 0;
    virtual yake::math::Quaternion getModelOrientation(int id) const = 0;
    virtual void setModelOrientation(int id, const yake::math::Quaternion& q) = 0;
    /// The uniform scale.
    virtual float getModelScale(int id) const = 0;
    /// Multiplies the scale by `factor`.
    virtual void scaleModel(int id, float factor) = 0;
    /// Turns by `q` on top of the current orientation.
    virtual void rotateModel(int id, const yake::math::Quaternion& q) = 0;
    virtual void removeModel(int id) = 0;
    virtual void setModelCastShadows(int id, bool cast) = 0;
    virtual void setModelStatic(int id, bool isStatic) = 0;

    /// A house part's texture name ("" without one) and transform in metres.
    virtual collab::SurfaceTexture getPartTexture(int part) const = 0;
    /// Sets the texture ("" removes it) and its transform in metres.
    virtual void setPartTexture(int part, const collab::SurfaceTexture& texture) = 0;

    virtual void redraw() = 0;

    /// The library has the resource; files it in the folder tree when it is not.
    virtual bool hasResource(const std::string& name) = 0;
    virtual void placeNetModel(int netId, const std::string& name, const yake::math::Vector3& position,
                               const yake::math::Vector3& scale, const yake::math::Quaternion& orientation) = 0;
    /// Fetches the resource and places the model when it arrives.
    virtual void queueNetModel(int netId, const std::string& name, const yake::math::Vector3& position,
                               const yake::math::Vector3& scale, const yake::math::Quaternion& orientation) = 0;
    /// Placements still waiting for their resource, by net id: false when none waits.
    virtual bool markPendingRemoved(int netId) = 0;
    virtual bool setPendingPosition(int netId, const yake::math::Vector3& p) = 0;
    virtual bool setPendingOrientation(int netId, const yake::math::Quaternion& q) = 0;
    /// The uniform scale the waiting model is placed with.
    virtual bool setPendingScale(int netId, float scale) = 0;
    virtual void setJoined(bool joined) = 0;
};
