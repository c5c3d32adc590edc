#pragma once

#include "platform/corelane/IEntity.h"

#include <string>

// Stands in for an entity whose mesh could not be made while a scene loads:
// it keeps the mesh name and the baked flag, so saving the scene writes the
// model back unchanged, but it draws nothing, has no bounds and no engine
// entity, and takes no part in collisions.
class MissingEntity : public yake::graphics::IEntity
{
public:
    MissingEntity(std::string meshName, bool baked) : mesh_(std::move(meshName)), baked_(baked) {}

    std::string getName() const override { return "missing:" + mesh_; }
    std::string getMeshName() const override { return mesh_; }
    bool isBaked() const override { return baked_; }
    std::size_t getNumSubEntities() const override { return 0; }
    std::string getSubEntityMaterialName(std::size_t) const override { return std::string(); }
    yake::graphics::LightMapInfo getSubEntityLightMap(std::size_t) const override { return {}; }
    void setSubEntityLightMap(std::size_t, int, const std::string&, const yake::graphics::LightMapMaterial&) override {}
    void setSubEntityMaterialName(std::size_t, const std::string&) override {}
    bool hasBounds() const override { return false; }
    yake::math::Vector3 getBoundingBoxCentre() const override { return yake::math::Vector3::ZERO; }
    yake::math::Vector3 getBoundingBoxSize() const override { return yake::math::Vector3::ZERO; }
    yake::math::Real getBoundingRadius() const override { return 0; }
    void setCastShadows(bool) override {}
    bool getCastShadows() const override { return false; }
    void setRenderQueueGroup(int) override {}
    Ogre::Entity* getEngineEntity() const override { return nullptr; }

private:
    std::string mesh_;
    bool baked_;
};
