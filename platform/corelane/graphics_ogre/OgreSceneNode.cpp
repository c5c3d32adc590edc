/*
 * Wraps an Ogre::SceneNode. Transform calls pass straight through, and attached entities are also
 * listed in mEntities so the node can show or hide them. An entity is visible only while both
 * mVisible and mDisplay are true. applyVisibility pushes that onto each listed entity after an
 * attach or a flag change. Lights are attached to the Ogre node but not listed. Selection only
 * toggles Ogre's bounding-box display.
 */
#include "platform/corelane/graphics_ogre/OgreSceneNode.h"

#include "platform/corelane/IEntity.h"
#include "platform/corelane/ILight.h"
#include "platform/corelane/graphics_ogre/GraphicsLog.h"
#include "platform/corelane/graphics_ogre/OgreLight.h"
#include "platform/corelane/graphics_ogre/OgreMaths.h"

#include <Ogre.h>

#include <algorithm>

namespace yake {
namespace graphics {
namespace ogre {

std::string OgreSceneNode::getName() const
{
    return mNode->getName();
}

void OgreSceneNode::setPosition(const math::Vector3& position)
{
    mNode->setPosition(toOgre(position));
}

math::Vector3 OgreSceneNode::getPosition() const
{
    return fromOgre(mNode->getPosition());
}

void OgreSceneNode::setOrientation(const math::Quaternion& orientation)
{
    mNode->setOrientation(toOgre(orientation));
}

math::Quaternion OgreSceneNode::getOrientation() const
{
    return fromOgre(mNode->getOrientation());
}

void OgreSceneNode::setScale(const math::Vector3& scale)
{
    mNode->setScale(toOgre(scale));
}

math::Vector3 OgreSceneNode::getScale() const
{
    return fromOgre(mNode->getScale());
}

void OgreSceneNode::attachEntity(IEntity* entity)
{
    // Null and already-listed entities are ignored.
    if (!entity || std::find(mEntities.begin(), mEntities.end(), entity) != mEntities.end())
        return;
    // An entity without an Ogre object skips attaching but is still listed.
    if (Ogre::Entity* e = entity->getEngineEntity()) {
        try {
            // An Ogre object can be attached to only one node at a time, so it is taken off its
            // current parent first.
            if (e->isAttached())
                e->detachFromParent();
            mNode->attachObject(e);
        } catch (const Ogre::Exception& ex) {
            logError("attach " + entity->getName() + " to " + getName() + ": " + ex.getDescription());
            // On failure the entity is not listed, so later visibility changes leave it alone.
            return;
        }
    }
    mEntities.push_back(entity);
    applyVisibility();
}

void OgreSceneNode::detachEntity(IEntity* entity)
{
    auto it = std::find(mEntities.begin(), mEntities.end(), entity);
    if (it == mEntities.end())
        return;
    mEntities.erase(it);
    if (Ogre::Entity* e = entity->getEngineEntity()) {
        // The Ogre object is detached only if it is still on this node, since another node may
        // have taken it through attachEntity.
        if (e->getParentSceneNode() == mNode)
            mNode->detachObject(e);
        // Made visible again so that this node's hidden state does not follow the entity
        // elsewhere.
        e->setVisible(true);
    }
}

void OgreSceneNode::forgetEntity(IEntity* entity)
{
    // Drops the entity from the list without touching its Ogre object, unlike detachEntity. After
    // this, visibility changes no longer reach it.
    mEntities.erase(std::remove(mEntities.begin(), mEntities.end(), entity), mEntities.end());
}

void OgreSceneNode::rotate(const math::Quaternion& rotation, int space)
{
    // Any value other than TS_WORLD or TS_PARENT means local space.
    const auto ts = space == TS_WORLD    ? Ogre::Node::TS_WORLD
                    : space == TS_PARENT ? Ogre::Node::TS_PARENT
                                         : Ogre::Node::TS_LOCAL;
    mNode->rotate(toOgre(rotation), ts);
}

void OgreSceneNode::attachLight(ILight* light)
{
    // Only an OgreLight can be attached; any other ILight is silently ignored.
    auto* ogreLight = dynamic_cast<OgreLight*>(light);
    if (!ogreLight)
        return;
    try {
        Ogre::Light* l = ogreLight->engineLight();
        if (l->isAttached())
            l->detachFromParent();
        mNode->attachObject(l);
    } catch (const Ogre::Exception& ex) {
        logError("attach light to " + getName() + ": " + ex.getDescription());
    }
}

void OgreSceneNode::setSelected(bool on, bool)
{
    mSelected = on;
    // Selection shows only as Ogre's bounding box around the node.
    mNode->showBoundingBox(on);
}

void OgreSceneNode::setDisplayFlag(bool on)
{
    mDisplay = on;
    applyVisibility();
}

void OgreSceneNode::setVisible(bool visible)
{
    mVisible = visible;
    applyVisibility();
}

void OgreSceneNode::applyVisibility()
{
    for (IEntity* entity : mEntities)
        if (Ogre::Entity* e = entity->getEngineEntity())
            e->setVisible(mVisible && mDisplay);
}

} // namespace ogre
} // namespace graphics
} // namespace yake
