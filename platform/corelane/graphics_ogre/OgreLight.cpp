/*
 * Maps ILight settings onto an Ogre::Light. Type, colours, attenuation, visibility and shadows
 * pass straight through. Direction is set on the light's scene node, and a child of the root node
 * is created when the light has none. The last direction set is also stored for getDirection.
 */
#include "platform/corelane/graphics_ogre/OgreLight.h"

#include "platform/corelane/graphics_ogre/OgreMaths.h"

#include <Ogre.h>

namespace yake {
namespace graphics {
namespace ogre {

std::string OgreLight::getName() const
{
    return mLight->getName();
}

void OgreLight::setType(int type)
{
    // Unknown type values fall back to a point light, and getType maps back the same way.
    mLight->setType(type == LT_DIRECTIONAL ? Ogre::Light::LT_DIRECTIONAL
                    : type == LT_SPOTLIGHT ? Ogre::Light::LT_SPOTLIGHT
                                           : Ogre::Light::LT_POINT);
}

int OgreLight::getType() const
{
    switch (mLight->getType()) {
    case Ogre::Light::LT_DIRECTIONAL: return LT_DIRECTIONAL;
    case Ogre::Light::LT_SPOTLIGHT: return LT_SPOTLIGHT;
    default: return LT_POINT;
    }
}

void OgreLight::setDiffuseColor(const math::Color& color)
{
    mLight->setDiffuseColour(toOgre(color));
}

math::Color OgreLight::getDiffuseColor() const
{
    return fromOgre(mLight->getDiffuseColour());
}

void OgreLight::setSpecularColor(const math::Color& color)
{
    mLight->setSpecularColour(toOgre(color));
}

math::Color OgreLight::getSpecularColor() const
{
    return fromOgre(mLight->getSpecularColour());
}

void OgreLight::setDirection(const math::Vector3& direction)
{
    // A light takes its direction from its node: a directional light gets a
    // node of its own, turned so that its -z axis points that way.
    mDirection = direction;
    Ogre::SceneNode* node = mLight->getParentSceneNode();
    if (!node) {
        // The new node goes under the root of the scene manager that owns the light.
        Ogre::SceneManager* scene = mLight->_getManager();
        node = scene->getRootSceneNode()->createChildSceneNode();
        node->attachObject(mLight);
    }
    Ogre::Vector3 d = toOgre(direction);
    // If the light already sits on a node, that node is turned, and so is everything else on it. A
    // zero vector leaves the node as it was but is still stored in mDirection.
    if (d.squaredLength() > 0)
        node->setDirection(d.normalisedCopy(), Ogre::Node::TS_PARENT);
}

void OgreLight::setAttenuation(math::Real range, math::Real constant, math::Real linear, math::Real quadratic)
{
    mLight->setAttenuation(range, constant, linear, quadratic);
}

void OgreLight::setEnabled(bool on)
{
    mLight->setVisible(on);
}

bool OgreLight::isEnabled() const
{
    return mLight->getVisible();
}

void OgreLight::setCastShadows(bool on)
{
    mLight->setCastShadows(on);
}

bool OgreLight::getCastShadows() const
{
    return mLight->getCastShadows();
}

} // namespace ogre
} // namespace graphics
} // namespace yake
