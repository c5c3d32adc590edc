/*
 * Declares the OGRE-backed ILight. It keeps a raw Ogre::Light pointer and the direction last given
 * to setDirection, which getDirection returns. engineLight lets OgreSceneNode attach the Ogre
 * object.
 */
#pragma once

#include "platform/corelane/ILight.h"

namespace Ogre {
class Light;
}

namespace yake {
namespace graphics {
namespace ogre {

// A light over an Ogre::Light.
class OgreLight : public ILight
{
public:
    explicit OgreLight(Ogre::Light* light) : mLight(light) {}

    std::string getName() const override;
    void setType(int type) override;
    int getType() const override;
    void setDiffuseColor(const math::Color& color) override;
    math::Color getDiffuseColor() const override;
    void setSpecularColor(const math::Color& color) override;
    math::Color getSpecularColor() const override;
    void setDirection(const math::Vector3& direction) override;
    // Returns the stored vector, not one read back from the node. Turns made to the node elsewhere
    // are therefore not reflected.
    math::Vector3 getDirection() const override { return mDirection; }
    void setAttenuation(math::Real range, math::Real constant, math::Real linear, math::Real quadratic) override;
    void setEnabled(bool on) override;
    bool isEnabled() const override;
    void setCastShadows(bool on) override;
    bool getCastShadows() const override;

    Ogre::Light* engineLight() const { return mLight; }

private:
    Ogre::Light* mLight;
    // The default (0,0,-1) matches the -z axis that setDirection aims.
    math::Vector3 mDirection = math::Vector3(0, 0, -1);
};

} // namespace ogre
} // namespace graphics
} // namespace yake
