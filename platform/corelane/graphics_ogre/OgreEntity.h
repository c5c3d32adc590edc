/*
 * Declares the OGRE-backed IEntity. It holds only a raw Ogre::Entity pointer and a baked flag
 * given at construction. isBaked reports that flag, and nothing in this class changes it.
 */
#pragma once

#include "platform/corelane/IEntity.h"

namespace Ogre {
class Entity;
class SceneManager;
} // namespace Ogre

namespace yake {
namespace graphics {
namespace ogre {

// An entity over an Ogre::Entity; the world destroys both.
class OgreEntity : public IEntity
{
public:
    // entity must be non-null, since every method dereferences it without a check.
    OgreEntity(Ogre::Entity* entity, bool baked) : mEntity(entity), mBaked(baked) {}

    std::string getName() const override;
    std::string getMeshName() const override;
    bool isBaked() const override { return mBaked; }
    std::size_t getNumSubEntities() const override;
    std::string getSubEntityMaterialName(std::size_t i) const override;
    LightMapInfo getSubEntityLightMap(std::size_t i) const override;
    void setSubEntityLightMap(std::size_t i, int texCoordSet, const std::string& textureName,
                              const LightMapMaterial& material) override;
    void setSubEntityMaterialName(std::size_t i, const std::string& material) override;
    bool hasBounds() const override;
    math::Vector3 getBoundingBoxCentre() const override;
    math::Vector3 getBoundingBoxSize() const override;
    math::Real getBoundingRadius() const override;
    void setCastShadows(bool on) override;
    bool getCastShadows() const override;
    void setRenderQueueGroup(int group) override;
    // OgreSceneNode uses this to attach, detach and show or hide the Ogre object.
    Ogre::Entity* getEngineEntity() const override { return mEntity; }

private:
    Ogre::Entity* mEntity;
    bool mBaked;
};

} // namespace ogre
} // namespace graphics
} // namespace yake
