/*
 * Fakes for the graphics interfaces that the scene port reads and writes. Entity keeps its
 * sub-entities in the public subs field. Reads past the end give an empty name or light map, and
 * writes past it are ignored. setSubEntityLightMap records what was bound, so a test can read it
 * back from subs. Bounds, shadows and the render queue do nothing, and there is no engine entity.
 * SceneNode is a recording node built from a name alone.
 */
#pragma once

// In-memory scene nodes and entities standing in for the graphics world.

#include "platform/corelane/IEntity.h"
#include "platform/corelane/ISceneNode.h"
#include "tests/support/RecordingSceneNode.h"

#include <algorithm>
#include <string>
#include <vector>

namespace fake {

// One sub-entity: its material, the light-map unit that material carries, and
// what the port bound to it.
struct SubEntity
{
    // Both arguments default, so a sub-entity can be written as just a material name, or with no
    // arguments at all.
    SubEntity(std::string m = {}, yake::graphics::LightMapInfo c = {}) : material(std::move(m)), carried(std::move(c)) {}

    std::string material;
    // The light map the material already holds. getSubEntityLightMap reports it when the port
    // saves a scene.
    yake::graphics::LightMapInfo carried;
    // Stays false, and boundSet stays -1, until the port binds a light map. The tests read -1 as
    // never bound.
    bool bound = false;
    int boundSet = -1;
    std::string boundTexture;
    yake::graphics::LightMapMaterial boundMaterial;
};

class Entity : public yake::graphics::IEntity
{
public:
    Entity(std::string name, std::string mesh, bool baked, std::vector<SubEntity> subs = {})
        : mName(std::move(name)), mMesh(std::move(mesh)), mBaked(baked), subs(std::move(subs)) {}

    std::string getName() const override { return mName; }
    std::string getMeshName() const override { return mMesh; }
    bool isBaked() const override { return mBaked; }
    std::size_t getNumSubEntities() const override { return subs.size(); }
    std::string getSubEntityMaterialName(std::size_t i) const override
    {
        return i < subs.size() ? subs[i].material : std::string();
    }
    yake::graphics::LightMapInfo getSubEntityLightMap(std::size_t i) const override
    {
        return i < subs.size() ? subs[i].carried : yake::graphics::LightMapInfo{};
    }
    void setSubEntityLightMap(std::size_t i, int set, const std::string& texture,
                              const yake::graphics::LightMapMaterial& material) override
    {
        // An index past the end is dropped without a trace, so a record that names a sub-entity
        // the mesh lacks changes nothing.
        if (i >= subs.size())
            return;
        subs[i].bound = true;
        subs[i].boundSet = set;
        subs[i].boundTexture = texture;
        subs[i].boundMaterial = material;
    }
    void setSubEntityMaterialName(std::size_t i, const std::string& m) override
    {
        if (i < subs.size())
            subs[i].material = m;
    }
    bool hasBounds() const override { return false; }
    yake::math::Vector3 getBoundingBoxCentre() const override { return {}; }
    yake::math::Vector3 getBoundingBoxSize() const override { return {}; }
    yake::math::Real getBoundingRadius() const override { return 0; }
    void setCastShadows(bool) override {}
    bool getCastShadows() const override { return false; }
    void setRenderQueueGroup(int) override {}
    Ogre::Entity* getEngineEntity() const override { return nullptr; }

    std::string mName, mMesh;
    bool mBaked;
    std::vector<SubEntity> subs;
};

// A node of the recording graphics world, made by name.
struct SceneNode : recording::RecordingSceneNode
{
    // The parent argument of the recording node is passed as null.
    explicit SceneNode(std::string name) : RecordingSceneNode(std::move(name), nullptr) {}
};

} // namespace fake
