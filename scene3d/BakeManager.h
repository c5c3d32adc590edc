#pragma once

#include "bake/EntParam.h"
#include "bus/MessageData.h"
#include "scene3d/LightParam.h"

#include <OgreColourValue.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace yake { namespace graphics { class ISceneNode; class IWorld; } }

// The bake front end: turns the scene's models and house parts into the
// baker's entity records, keeps the light settings given to models, makes
// the bake's light sources and, after a bake, has the scene show the results.
// Owns the baker. UI thread only.
class BakeManager
{
public:
    using Records = std::vector<bake::EntParam>;
    // The render parameters of a library resource; empty when it has none.
    using ParamReader = std::function<std::map<std::string, std::string>(const std::string& resource)>;
    // A fresh light-map name.
    using NameMaker = std::function<std::string()>;

    // Makes the baker over the folder table's "mesh" and "Lightmap" folders
    // (or the given folders, when not empty).
    BakeManager(std::shared_ptr<yake::graphics::IWorld> world, const Ogre::ColourValue& ambient, float radius,
                const std::string& meshFolder = std::string(), const std::string& lightMapFolder = std::string());
    ~BakeManager();
    BakeManager(const BakeManager&) = delete;
    BakeManager& operator=(const BakeManager&) = delete;

    // Fills the baker with the scene's records and lights for a bake.
    void collectEntities();
    // Appends one record per entity of every node without light settings;
    // entities without an engine entity give none.
    void appendRecords(const std::vector<yake::graphics::ISceneNode*>& nodes, bool houseParts);
    void createLights();

    void setLightParam(LightParam* param);
    void removeLightParam(const std::string& name);
    LightParam* getLightParam(const std::string& name) const;
    const std::map<std::string, LightParam*>& lightParams() const { return lights_; }

    // Makes textures of the finished bake's light maps (read back by the
    // bake's threads) for at most `seconds`; true when none is left. Called
    // over several frames before onBakeOver, which makes whatever is left.
    bool loadLightMapTextures(double seconds);
    // Materials made, then the scene shows the baked results (1002).
    void onBakeOver();
    // Retunes the shown light maps ("更新") and writes them again ("保存").
    void updateLightMap(float lightScale, float ambientScale);
    void rewriteLightMap();
    int onDisplayFlag(MessagePtr message);
    void registerMessages();

    const std::shared_ptr<Records>& records() const { return records_; }
    // Clears the entity of every record whose graphics entity is no longer
    // registered in the scene (a model deleted during a bake).
    void dropStaleEntities();

    // Has the engine index the mesh and light-map folders again.
    static void reindexBakeFolders();

    void setParamReader(ParamReader reader) { readParams_ = std::move(reader); }
    void setNameMaker(NameMaker maker) { makeName_ = std::move(maker); }

    // The material a sub-entity's light-map copy is given: "bake-" + entity
    // name ('-' as '_') + "-" + index + "-" + material.
    static std::string bakedMaterialName(const std::string& entityName, std::size_t index,
                                         const std::string& material);
    // Render parameters of a library resource through its render description.
    static std::map<std::string, std::string> libraryParams(const std::string& resource);

private:
    // Runs engine work with the engine's GL context current.
    void inEngine(const std::function<void()>& work);

    std::map<std::string, LightParam*> lights_;
    std::shared_ptr<yake::graphics::IWorld> world_;
    std::shared_ptr<Records> records_;
    ParamReader readParams_;
    NameMaker makeName_;
};
