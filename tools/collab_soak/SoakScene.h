#pragma once

#include <map>
#include <set>
#include <string>

#include "scene3d/net/INetScene.h"

class I3DSceneNet;

namespace collab_soak {

/// A scene of plain values that behaves as the program's scene does for
/// shared editing: collaborators' models are created with a new local id and
/// mapped to their net id; a model whose resource is missing waits until the
/// owner calls arrive() (the fetch), moves and turns of it meanwhile kept.
class SoakScene : public INetScene {
public:
    struct Model {
        std::string name;
        yake::math::Vector3 position;
        yake::math::Quaternion orientation;
        float scale = 1;
        bool shadow = true;
        bool isStatic = false;
    };
    struct Pending {
        std::string name;
        yake::math::Vector3 position;
        yake::math::Vector3 scale;
        yake::math::Quaternion orientation;
        bool removed = false;
    };

    explicit SoakScene(I3DSceneNet& net) : net_(net) {}

    std::map<int, Model> models;
    std::map<int, collab::SurfaceTexture> parts;
    std::set<std::string> library;
    std::map<int, Pending> pending; // by net id, until the resource "arrives"
    std::set<int> fetched; // net ids placed after their resource arrived
    bool joined = false;
    int nextLocalId = 1000;

    /// The fetched resources arrive: waiting models are placed, removed ones dropped.
    void arrive();

    bool hasModel(int id) const override { return models.count(id) != 0; }
    yake::math::Vector3 getModelPosition(int id) const override;
    void setModelPosition(int id, const yake::math::Vector3& p) override;
    yake::math::Quaternion getModelOrientation(int id) const override;
    void setModelOrientation(int id, const yake::math::Quaternion& q) override;
    float getModelScale(int id) const override;
    void scaleModel(int id, float factor) override;
    void rotateModel(int id, const yake::math::Quaternion& q) override;
    void removeModel(int id) override { models.erase(id); }
    void setModelCastShadows(int id, bool cast) override;
    void setModelStatic(int id, bool isStatic) override;
    collab::SurfaceTexture getPartTexture(int part) const override;
    void setPartTexture(int part, const collab::SurfaceTexture& texture) override;
    void redraw() override {}
    bool hasResource(const std::string& name) override { return library.count(name) != 0; }
    void placeNetModel(int netId, const std::string& name, const yake::math::Vector3& position,
                       const yake::math::Vector3& scale, const yake::math::Quaternion& orientation) override;
    void queueNetModel(int netId, const std::string& name, const yake::math::Vector3& position,
                       const yake::math::Vector3& scale, const yake::math::Quaternion& orientation) override;
    bool markPendingRemoved(int netId) override;
    bool setPendingPosition(int netId, const yake::math::Vector3& p) override;
    bool setPendingOrientation(int netId, const yake::math::Quaternion& q) override;
    bool setPendingScale(int netId, float scale) override;
    void setJoined(bool j) override { joined = j; }

private:
    I3DSceneNet& net_;
};

} // namespace collab_soak
