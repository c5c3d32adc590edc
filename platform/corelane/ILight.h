#pragma once

#include "platform/corelane/Color.h"
#include "platform/corelane/GraphicsEntity.h"
#include "platform/corelane/Vector3.h"

namespace yake {
namespace graphics {

// A light of a graphics world; a point or spot light shines from the node it
// is attached to.
class ILight : public GraphicsEntity
{
public:
    enum Type { LT_POINT = 0, LT_DIRECTIONAL = 1, LT_SPOTLIGHT = 2 };

    virtual void setType(int type) = 0;
    virtual int getType() const = 0;
    virtual void setDiffuseColor(const math::Color& color) = 0;
    virtual math::Color getDiffuseColor() const = 0;
    virtual void setSpecularColor(const math::Color& color) = 0;
    virtual math::Color getSpecularColor() const = 0;
    virtual void setDirection(const math::Vector3& direction) = 0;
    virtual math::Vector3 getDirection() const = 0;
    virtual void setAttenuation(math::Real range, math::Real constant, math::Real linear, math::Real quadratic) = 0;
    virtual void setEnabled(bool on) = 0;
    virtual bool isEnabled() const = 0;
    virtual void setCastShadows(bool on) = 0;
    virtual bool getCastShadows() const = 0;
};

} // namespace graphics
} // namespace yake
