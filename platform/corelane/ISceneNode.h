#pragma once

#include "platform/corelane/GraphicsEntity.h"
#include "platform/corelane/Quaternion.h"
#include "platform/corelane/Vector3.h"

#include <vector>

namespace yake {
namespace graphics {

class IEntity;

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
};

} // namespace graphics
} // namespace yake
