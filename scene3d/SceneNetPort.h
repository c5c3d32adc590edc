#pragma once

#include <functional>
#include <map>
#include <string>

#include "scene3d/net/INetScene.h"

class I3DScene;
class ISceneMag;

// Shared editing's view of the open 3D scene and the scene manager: the
// scene events and I3DSceneNet reach the scene only through it. A texture
// change naming a node that is no house part is logged and skipped.
class SceneNetPort : public INetScene
{
public:
    struct Pending {
        std::string name;
        yake::math::Vector3 position;
        yake::math::Vector3 scale;
        yake::math::Quaternion orientation;
        bool removed = false;
    };

    SceneNetPort(I3DScene& scene, ISceneMag& manager) : scene_(scene), manager_(manager) {}

    // The library's answer whether a resource is here; unset: nothing is.
    void setHasResource(std::function<bool(const std::string&)> f) { hasResource_ = std::move(f); }
    // Asks the server for a missing resource; unset: nothing is fetched.
    void setFetch(std::function<void(const std::string&)> f) { fetch_ = std::move(f); }
    const std::map<int, Pending>& pending() const { return pending_; }
    // A fetched resource arrived: its waiting models are placed (those removed
    // meanwhile only dropped), they leave the pending table, one frame is drawn.
    void placeWaiting(const std::string& name);

    bool hasModel(int id) const override;
    yake::math::Vector3 getModelPosition(int id) const override;
    void setModelPosition(int id, const yake::math::Vector3& p) override;
    yake::math::Quaternion getModelOrientation(int id) const override;
    void setModelOrientation(int id, const yake::math::Quaternion& q) override;
    float getModelScale(int id) const override;
    void scaleModel(int id, float factor) override;
    void rotateModel(int id, const yake::math::Quaternion& q) override;
    void removeModel(int id) override;
    void setModelCastShadows(int id, bool cast) override;
    void setModelStatic(int id, bool isStatic) override;
    collab::SurfaceTexture getPartTexture(int part) const override;
    void setPartTexture(int part, const collab::SurfaceTexture& texture) override;
    void redraw() override;
    bool hasResource(const std::string& name) override;
    void placeNetModel(int netId, const std::string& name, const yake::math::Vector3& position,
                       const yake::math::Vector3& scale, const yake::math::Quaternion& orientation) override;
    void queueNetModel(int netId, const std::string& name, const yake::math::Vector3& position,
                       const yake::math::Vector3& scale, const yake::math::Quaternion& orientation) override;
    bool markPendingRemoved(int netId) override;
    bool setPendingPosition(int netId, const yake::math::Vector3& p) override;
    bool setPendingOrientation(int netId, const yake::math::Quaternion& q) override;
    bool setPendingScale(int netId, float scale) override;
    void setJoined(bool joined) override;

private:
    I3DScene& scene_;
    ISceneMag& manager_;
    std::function<bool(const std::string&)> hasResource_;
    std::function<void(const std::string&)> fetch_;
    std::map<int, Pending> pending_;
};
