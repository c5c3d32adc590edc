#pragma once

#include "platform/corelane/GraphicsEntity.h"

#include <cstddef>
#include <string>
#include <vector>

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
};

} // namespace graphics
} // namespace yake
