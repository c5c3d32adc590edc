/*
 * Stands in for an engine entity in tests: the test fills subs and the bounds fields, and the
 * entity reports them through the interface. Material, light-map, shadow and render-queue calls
 * are recorded in public fields. Sub-entity indices past the end of subs make the getters return
 * empty values and are ignored by the setters.
 */
#pragma once

// An entity of the recording graphics world: its mesh's bounds are given by
// the test, materials and light maps are recorded.

#include "platform/corelane/IEntity.h"

#include <string>
#include <vector>

namespace recording {

class RecordingEntity : public yake::graphics::IEntity
{
public:
    // Per-sub-entity record; the number of Sub entries the test pushes is what getNumSubEntities
    // reports.
    struct Sub
    {
        std::string material;
        yake::graphics::LightMapInfo lightMap;
        yake::graphics::LightMapMaterial lightMapMaterial;
    };

    RecordingEntity(std::string name, std::string mesh, bool baked) : name(std::move(name)), mesh(std::move(mesh)), baked(baked) {}

    std::string getName() const override { return name; }
    std::string getMeshName() const override { return mesh; }
    bool isBaked() const override { return baked; }
    std::size_t getNumSubEntities() const override { return subs.size(); }
    std::string getSubEntityMaterialName(std::size_t i) const override { return i < subs.size() ? subs[i].material : std::string(); }
    yake::graphics::LightMapInfo getSubEntityLightMap(std::size_t i) const override
    {
        return i < subs.size() ? subs[i].lightMap : yake::graphics::LightMapInfo{};
    }
    // Also overwrites the sub-entity's material name with material.name, so a later
    // getSubEntityMaterialName returns the light-map material rather than the earlier one.
    void setSubEntityLightMap(std::size_t i, int set, const std::string& texture,
                              const yake::graphics::LightMapMaterial& material) override
    {
        if (i >= subs.size())
            return;
        subs[i].lightMap = {texture, set};
        subs[i].lightMapMaterial = material;
        subs[i].material = material.name;
    }
    void setSubEntityMaterialName(std::size_t i, const std::string& material) override
    {
        if (i < subs.size())
            subs[i].material = material;
    }
    bool hasBounds() const override { return bounded; }
    yake::math::Vector3 getBoundingBoxCentre() const override { return centre; }
    yake::math::Vector3 getBoundingBoxSize() const override { return size; }
    yake::math::Real getBoundingRadius() const override { return radius; }
    void setCastShadows(bool on) override { castShadows = on; }
    bool getCastShadows() const override { return castShadows; }
    void setRenderQueueGroup(int group) override { renderQueue = group; }
    Ogre::Entity* getEngineEntity() const override { return nullptr; }

    std::string name, mesh;
    bool baked;
    std::vector<Sub> subs;
    // Defaults to true; setting it to false makes hasBounds report no bounds, while centre, size
    // and radius keep their values.
    bool bounded = true;
    yake::math::Vector3 centre, size;
    yake::math::Real radius = 0;
    bool castShadows = true;
    // -1 means setRenderQueueGroup has not been called.
    int renderQueue = -1;
};

} // namespace recording
