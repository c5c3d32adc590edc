#pragma once

#include "bus/Singleton.h"

#include <memory>
#include <string>

namespace Ogre { class ManualObject; class SceneManager; }
namespace yake { namespace graphics { class ISceneNode; class IWorld; } }
class I3DSceneDraw;

// The blob shadow: one flat quad at height 0.1 under the model that was
// moved last, hidden while that model stands nearer to the floor plane than
// the show distance ("ShadowFalg" configuration: "ShowDistacne" and
// "Material"). One per process; UI thread only.
class SceneNodeShadow : public Singleton<SceneNodeShadow>
{
public:
    SceneNodeShadow() = default;
    ~SceneNodeShadow();

    // The scene whose moved models it follows (the application makes the
    // shadow before the scene exists); detach before the scene goes.
    void attach(I3DSceneDraw& scene);
    void detach();

    // Places the quad under the node's world box, or hides it.
    void update(yake::graphics::ISceneNode* node);
    void hide();

    bool isShown() const;
    float showDistance() const { return showDistance_; }
    // The quad's corners as last placed (min x, min z, max x, max z).
    const float* corners() const { return corners_; }

private:
    // The quad and its node belong to the world they were made in.
    void forgetStaleQuad();
    void readConfiguration();

    I3DSceneDraw* scene_ = nullptr;
    Ogre::ManualObject* quad_ = nullptr;
    yake::graphics::ISceneNode* shadowNode_ = nullptr;
    float showDistance_ = 1.0f;
    std::string material_ = "SceneNodeShadowMat";
    std::weak_ptr<yake::graphics::IWorld> world_;
    float corners_[4] = {0, 0, 0, 0};
};
