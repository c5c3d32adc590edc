#pragma once

#include "platform/corelane/ISceneNode.h"

#include <string>
#include <vector>

namespace yake {
namespace graphics {
namespace ogre {

// A scene node over an Ogre::SceneNode. It lists every entity attached to
// it, also entities without an engine entity (those draw nothing).
class OgreSceneNode : public ISceneNode
{
public:
    explicit OgreSceneNode(Ogre::SceneNode* node) : mNode(node) {}

    std::string getName() const override;
    void setPosition(const math::Vector3& position) override;
    math::Vector3 getPosition() const override;
    void setOrientation(const math::Quaternion& orientation) override;
    math::Quaternion getOrientation() const override;
    void setScale(const math::Vector3& scale) override;
    math::Vector3 getScale() const override;
    void attachEntity(IEntity* entity) override;
    void detachEntity(IEntity* entity) override;
    std::vector<IEntity*> getAttachedEntities() const override { return mEntities; }
    void rotate(const math::Quaternion& rotation, int space) override;
    void attachLight(ILight* light) override;
    void setSelected(bool on, bool housePart) override;
    bool isSelected() const override { return mSelected; }
    void setDisplayFlag(bool on) override;
    bool getDisplayFlag() const override { return mDisplay; }
    void setVisible(bool visible) override;
    bool isVisible() const override { return mVisible; }
    Ogre::SceneNode* getEngineNode() const override { return mNode; }

    // The world forgets an entity it destroys.
    void forgetEntity(IEntity* entity);

private:
    void applyVisibility();

    Ogre::SceneNode* mNode;
    std::vector<IEntity*> mEntities;
    bool mSelected = false;
    bool mDisplay = true;
    bool mVisible = true;
};

} // namespace ogre
} // namespace graphics
} // namespace yake
