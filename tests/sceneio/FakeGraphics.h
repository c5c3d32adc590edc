#pragma once

// In-memory scene nodes and entities standing in for the graphics world.

#include "platform/corelane/IEntity.h"
#include "platform/corelane/ISceneNode.h"

#include <algorithm>
#include <string>
#include <vector>

namespace fake {

// One sub-entity: its material, the light-map unit that material carries, and
// what the port bound to it.
struct SubEntity
{
    SubEntity(std::string m = {}, yake::graphics::LightMapInfo c = {}) : material(std::move(m)), carried(std::move(c)) {}

    std::string material;
    yake::graphics::LightMapInfo carried;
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

class SceneNode : public yake::graphics::ISceneNode
{
public:
    explicit SceneNode(std::string name) : mName(std::move(name)) {}

    std::string getName() const override { return mName; }
    void setPosition(const yake::math::Vector3& p) override { position = p; }
    yake::math::Vector3 getPosition() const override { return position; }
    void setOrientation(const yake::math::Quaternion& q) override { orientation = q; }
    yake::math::Quaternion getOrientation() const override { return orientation; }
    void setScale(const yake::math::Vector3& s) override { scale = s; }
    yake::math::Vector3 getScale() const override { return scale; }
    void attachEntity(yake::graphics::IEntity* e) override
    {
        if (e && std::find(entities.begin(), entities.end(), e) == entities.end())
            entities.push_back(e);
    }
    void detachEntity(yake::graphics::IEntity* e) override
    {
        entities.erase(std::remove(entities.begin(), entities.end(), e), entities.end());
    }
    std::vector<yake::graphics::IEntity*> getAttachedEntities() const override { return entities; }
    void rotate(const yake::math::Quaternion& q, int) override { orientation = q * orientation; }
    void attachLight(yake::graphics::ILight*) override {}
    void setSelected(bool on, bool) override { selected = on; }
    bool isSelected() const override { return selected; }
    void setDisplayFlag(bool) override {}
    bool getDisplayFlag() const override { return true; }
    void setVisible(bool) override {}
    bool isVisible() const override { return true; }
    Ogre::SceneNode* getEngineNode() const override { return nullptr; }

    std::string mName;
    yake::math::Vector3 position;
    yake::math::Quaternion orientation;
    yake::math::Vector3 scale = yake::math::Vector3::UNIT_SCALE;
    std::vector<yake::graphics::IEntity*> entities;
    bool selected = false;
};

} // namespace fake
