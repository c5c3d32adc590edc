/*
 * ParseUtil logs each callback as a line of text in World::calls, in call order. It creates nodes
 * and entities that World owns. A name listed in refusedNodes or refusedMeshes is still logged and
 * then answered with null. SaveUtil hands back World's given nodes, its house and the unplaced
 * nodes ParseUtil kept, so what one open sets aside is written again on the next save. NameService
 * converts names by the _bake rule and looks descriptions up in meshDescs. The destructor counters
 * show when the port has deleted its parse and save objects.
 */
#pragma once

// Recording parse, save and name callbacks over one in-memory world. The port
// owns the parse and save objects, so all state lives in the World the test
// keeps; the callback objects only forward to it.

#include "tests/sceneio/FakeGraphics.h"

#include "platform/tessel/HouseSceneInfo.h"
#include "sceneio/NameServiceUtil.h"
#include "sceneio/ParseSceneUtil.h"
#include "sceneio/SaveSceneUtil.h"

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace fake {

struct World
{
    // What the parse callbacks made, in order.
    std::vector<std::unique_ptr<SceneNode>> created;
    std::vector<std::unique_ptr<Entity>> createdEntities;
    std::vector<std::string> calls;
    std::vector<Tessel::HouseSceneInfo> housesBuilt;
    // Sub-entities an entity of a mesh is created with.
    std::map<std::string, std::vector<SubEntity>> meshLayout;
    std::set<std::string> refusedNodes, refusedMeshes;
    // Stored nodes the port could not place, with its reasons; given back when saving.
    std::vector<Daz::UnplacedNode> unplaced;
    std::vector<std::string> unplacedReasons;

    // What the save callbacks report.
    std::vector<std::unique_ptr<SceneNode>> sceneNodes;
    std::vector<std::unique_ptr<Entity>> sceneEntities;
    bool hasHouse = false;
    Tessel::HouseSceneInfo house;

    // Mesh name to description file, for the name service.
    std::map<std::string, std::string> meshDescs;

    int parseUtilsDeleted = 0, saveUtilsDeleted = 0;

    // Linear scan that returns the first node with that name, or null.
    SceneNode* createdNode(const std::string& name) const
    {
        for (const auto& n : created)
            if (n->name == name)
                return n.get();
        return nullptr;
    }

    // A node of the running scene with the given entities attached.
    SceneNode* givenNode(const std::string& name, yake::math::Vector3 position = {},
                         yake::math::Quaternion orientation = {}, yake::math::Vector3 scale = {1, 1, 1})
    {
        // Scale defaults to 1 on each axis, and position and orientation to their default values.
        sceneNodes.push_back(std::make_unique<SceneNode>(name));
        SceneNode* n = sceneNodes.back().get();
        n->position = position;
        n->orientation = orientation;
        n->scale = scale;
        return n;
    }
    Entity* givenEntity(SceneNode* node, const std::string& name, const std::string& mesh, bool baked,
                        std::vector<SubEntity> subs = {})
    {
        sceneEntities.push_back(std::make_unique<Entity>(name, mesh, baked, std::move(subs)));
        // World owns the entity; the node only has it attached.
        node->attachEntity(sceneEntities.back().get());
        return sceneEntities.back().get();
    }
};

class ParseUtil : public Daz::ParseSceneUtil
{
public:
    explicit ParseUtil(World& w) : world(w) {}
    ~ParseUtil() override { ++world.parseUtilsDeleted; }

    yake::graphics::ISceneNode* createSceneNode(const std::string& name, const yake::math::Vector3& position,
                                                const yake::math::Quaternion& orientation) override
    {
        world.calls.push_back("node " + name);
        // The call is logged before the refusal, so a refused node still shows up in calls.
        if (world.refusedNodes.count(name))
            return nullptr;
        world.created.push_back(std::make_unique<SceneNode>(name));
        world.created.back()->position = position;
        world.created.back()->orientation = orientation;
        return world.created.back().get();
    }
    yake::graphics::IEntity* createEntity(const std::string& mesh, bool baked) override
    {
        world.calls.push_back(std::string("entity ") + mesh + (baked ? " baked" : ""));
        if (world.refusedMeshes.count(mesh))
            return nullptr;
        // Names run e0, e1, … over every entity made in the test, not per node. A refused mesh
        // takes no number.
        const std::string name = "e" + std::to_string(world.createdEntities.size());
        // operator[] gives an unknown mesh an empty layout, so its entity has no sub-entities.
        world.createdEntities.push_back(std::make_unique<Entity>(name, mesh, baked, world.meshLayout[mesh]));
        return world.createdEntities.back().get();
    }
    void createHouse(const Tessel::HouseSceneInfo& house) override
    {
        world.calls.push_back("house");
        world.housesBuilt.push_back(house);
    }
    void attachEntity(yake::graphics::ISceneNode* node, yake::graphics::IEntity* entity) override
    {
        world.calls.push_back("attach " + node->getName() + " " + entity->getName());
        // Attaching on the node itself lets tests read the entities back from the created nodes.
        node->attachEntity(entity);
    }
    void keepUnplacedNode(const Daz::UnplacedNode& node, const std::string& reason) override
    {
        world.calls.push_back("unplaced " + node.node.name);
        // Each node and its reason are stored at the same index.
        world.unplaced.push_back(node);
        world.unplacedReasons.push_back(reason);
    }

    World& world;
};

class SaveUtil : public Daz::SaveSceneUtil
{
public:
    explicit SaveUtil(World& w) : world(w) {}
    ~SaveUtil() override { ++world.saveUtilsDeleted; }

    std::vector<yake::graphics::ISceneNode*> getAllSceneNodes() override
    {
        std::vector<yake::graphics::ISceneNode*> out;
        for (const auto& n : world.sceneNodes)
            out.push_back(n.get());
        return out;
    }
    bool getHouse(Tessel::HouseSceneInfo& house) override
    {
        // Without a house the result is false and the out value is left as it was.
        if (!world.hasHouse)
            return false;
        house = world.house;
        return true;
    }
    // Returns a copy of what keepUnplacedNode gathered.
    std::vector<Daz::UnplacedNode> getUnplacedNodes() override { return world.unplaced; }

    World& world;
};

// The program's naming rule: "chair.mesh" <-> "chair_bake.mesh".
class NameService : public Daz::NameServiceUtil
{
public:
    explicit NameService(World& w) : world(w) {}

    std::string getMeshFromBakedMesh(const std::string& name) override
    {
        // For "chair_bake.mesh": the base is "chair_bake", the extension "mesh", and "_bake" is
        // found at 5, so the result is "chair.mesh". A name without "_bake" comes back unchanged.
        const auto dot = name.rfind('.');
        const std::string base = dot == std::string::npos ? name : name.substr(0, dot);
        const std::string ext = dot == std::string::npos ? name : name.substr(dot + 1);
        const auto bake = base.rfind("_bake");
        return bake == std::string::npos ? name : base.substr(0, bake) + "." + ext;
    }
    std::string getBakedMeshFromMesh(const std::string& name) override
    {
        // "chair.mesh" becomes "chair_bake.mesh": "_bake" goes in before the last dot.
        const auto dot = name.rfind('.');
        if (dot == std::string::npos)
            return name + "_bake." + name;
        return name.substr(0, dot) + "_bake" + name.substr(dot);
    }
    std::string getMeshDesc(const std::string& mesh) override
    {
        const auto it = world.meshDescs.find(mesh);
        // An unknown mesh gives an empty string.
        return it == world.meshDescs.end() ? std::string() : it->second;
    }

    World& world;
};

} // namespace fake
