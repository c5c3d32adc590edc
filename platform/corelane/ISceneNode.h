#pragma once

#include "platform/corelane/GraphicsEntity.h"
#include "platform/corelane/Quaternion.h"
#include "platform/corelane/Vector3.h"

#include <vector>

namespace Ogre {
class SceneNode;
}

namespace yake {
namespace graphics {

class IEntity;
class ILight;

// A node of a graphics world's scene graph: a placed, oriented, scaled frame
// that entities are attached to.
class ISceneNode : public GraphicsEntity
{
public:
    virtual void setPosition(const math::Vector3& position) = 0;
    virtual math::Vector3 getPosition() const = 0;
    virtual void setOrientation(const math::Quaternion& orientation) = 0;
    virtual math::Quaternion getOrientation() const = 0;
    virtual void setScale(const math::Vector3& scale) = 0;
    virtual math::Vector3 getScale() const = 0;

    // Attaching an entity twice keeps one attachment; detaching an unattached one does nothing.
    virtual void attachEntity(IEntity* entity) = 0;
    virtual void detachEntity(IEntity* entity) = 0;
    // The attached entities in the order they were attached.
    virtual std::vector<IEntity*> getAttachedEntities() const = 0;

    // Frames a rotation is given in.
    enum TransformSpace { TS_LOCAL = 0, TS_PARENT = 1, TS_WORLD = 2 };
    // Turns the node by rotation, given in the frame space.
    virtual void rotate(const math::Quaternion& rotation, int space = TS_LOCAL) = 0;

    virtual void attachLight(ILight* light) = 0;

    // The selection marking (a box around the node); housePart picks its look.
    virtual void setSelected(bool on, bool housePart) = 0;
    virtual bool isSelected() const = 0;
    // The display switch: off hides what the node carries from rendering
    // without changing its visibility.
    virtual void setDisplayFlag(bool on) = 0;
    virtual bool getDisplayFlag() const = 0;
    virtual void setVisible(bool visible) = 0;
    virtual bool isVisible() const = 0;

    // The engine's node; null where there is no engine.
    virtual Ogre::SceneNode* getEngineNode() const = 0;
};

} // namespace graphics
} // namespace yake
