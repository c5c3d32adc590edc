#pragma once

#include "platform/corelane/GraphicsEntity.h"
#include "platform/corelane/Vector3.h"

#include <cstddef>
#include <string>
#include <vector>

namespace Ogre {
class Entity;
}

namespace yake {
namespace graphics {

// The material a light map is bound with: the baked material's name, its
// script file and the texture names of the material it was baked from.
struct LightMapMaterial
{
    std::string name;
    std::string materialFile;
    std::vector<std::string> textureNames;
};

// A light-map texture as a sub-entity's material carries it.
struct LightMapInfo
{
    std::string textureName; // empty: the material has no such unit
    int texCoordSet = 0;
};

// A mesh instance in a graphics world, made of sub-entities (one per sub-mesh).
class IEntity : public GraphicsEntity
{
public:
    virtual std::string getMeshName() const = 0;
    // True when the entity was created with its light-map (baked) mesh.
    virtual bool isBaked() const = 0;

    virtual std::size_t getNumSubEntities() const = 0;
    // The material name of sub-entity i; empty when i is out of range.
    virtual std::string getSubEntityMaterialName(std::size_t i) const = 0;

    // The texture name and coordinate set of the last texture unit of
    // technique 0, pass 0 of sub-entity i's material; an empty name when the
    // index, technique, pass or unit is missing.
    virtual LightMapInfo getSubEntityLightMap(std::size_t i) const = 0;

    // Gives sub-entity i the light map textureName read through coordinate set
    // texCoordSet, bound with the baked material described by material.
    // Ignored when i is out of range.
    virtual void setSubEntityLightMap(std::size_t i, int texCoordSet, const std::string& textureName,
                                      const LightMapMaterial& material) = 0;

    // Sub-entity i draws with the named material; ignored when i is out of range.
    virtual void setSubEntityMaterialName(std::size_t i, const std::string& material) = 0;

    // The mesh's bounding box in the node's frame, as centre and size; false
    // (and zero vectors) when the entity has no bounds (nothing to draw).
    virtual bool hasBounds() const = 0;
    virtual math::Vector3 getBoundingBoxCentre() const = 0;
    virtual math::Vector3 getBoundingBoxSize() const = 0;
    virtual math::Real getBoundingRadius() const = 0;

    virtual void setCastShadows(bool on) = 0;
    virtual bool getCastShadows() const = 0;
    virtual void setRenderQueueGroup(int group) = 0;

    // The engine's entity; null where there is no engine.
    virtual Ogre::Entity* getEngineEntity() const = 0;
};

} // namespace graphics
} // namespace yake
