/*
 * Owns every recorded object in vectors of unique_ptr, so each pointer handed out stays valid
 * until the matching destroy call or the world's end. Tests inspect the public vectors and
 * counters afterwards. createEntity succeeds only for a mesh declared with addMesh, and copies
 * that mesh's bounds and sub-entity count onto each entity. Destroying a node or entity also
 * unhooks it from the other nodes.
 */
#pragma once

// A graphics world that records instead of rendering: nodes, entities of
// meshes the test declares (with their bounds), cameras with settable rays,
// lights and render counts. The test graphics world of the 3D scene.

#include "platform/corelane/IWorld.h"
#include "tests/support/RecordingCamera.h"
#include "tests/support/RecordingEntity.h"
#include "tests/support/RecordingLight.h"
#include "tests/support/RecordingSceneNode.h"
#include "tests/support/RecordingViewport.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace recording {

class RecordingWorld : public yake::graphics::IWorld
{
public:
    // Bounds and sub-entity count that createEntity copies into every entity of this mesh.
    struct Mesh
    {
        yake::math::Vector3 centre, size;
        std::size_t subEntities = 1;
    };

    // Entities can be made of this mesh from now on.
    void addMesh(const std::string& name, const yake::math::Vector3& centre, const yake::math::Vector3& size,
                 std::size_t subEntities = 1)
    {
        // A second call with the same name replaces the earlier mesh; entities already made keep
        // their copied values.
        meshes[name] = {centre, size, subEntities};
    }

    yake::graphics::ICamera* createCamera() override
    {
        // Names follow the count, so the first camera is camera1 and the second camera2.
        cameras.push_back(std::make_unique<RecordingCamera>("camera" + std::to_string(cameras.size() + 1)));
        return cameras.back().get();
    }
    yake::graphics::IViewport* createViewport(yake::graphics::ICamera* camera) override
    {
        viewports.push_back(std::make_unique<RecordingViewport>());
        viewports.back()->camera = camera;
        return viewports.back().get();
    }
    yake::graphics::ILight* createLight() override
    {
        lights.push_back(std::make_unique<RecordingLight>("light" + std::to_string(lights.size() + 1)));
        return lights.back().get();
    }
    yake::graphics::ISceneNode* createSceneNode(const std::string& name, yake::graphics::ISceneNode* parent) override
    {
        // A name already in use makes the call fail with null. An empty name is never refused and
        // gets a generated one instead.
        if (!name.empty() && findNode(name))
            return nullptr;
        // The counter only advances for empty names, so the first two unnamed nodes become
        // unnamed1 and unnamed2.
        const std::string n = name.empty() ? "unnamed" + std::to_string(++unnamed) : name;
        // A parent that is not a RecordingSceneNode becomes null through the dynamic_cast.
        nodes.push_back(std::make_unique<RecordingSceneNode>(n, dynamic_cast<RecordingSceneNode*>(parent)));
        ++nodesMade;
        return nodes.back().get();
    }
    yake::graphics::IEntity* createEntity(const std::string& mesh, bool lightMap) override
    {
        auto it = meshes.find(mesh);
        if (it == meshes.end())
            return nullptr;
        entities.push_back(
            std::make_unique<RecordingEntity>("entity" + std::to_string(++entitiesMade), mesh, lightMap));
        RecordingEntity* e = entities.back().get();
        e->centre = it->second.centre;
        e->size = it->second.size;
        // Radius is half the length of the size vector: a size of (2, 2, 1) has length 3, which
        // gives a radius of 1.5.
        e->radius = it->second.size.length() / 2;
        e->subs.resize(it->second.subEntities);
        for (std::size_t i = 0; i < e->subs.size(); ++i)
            e->subs[i].material = mesh + "/" + std::to_string(i);
        return e;
    }
    void destroySceneNode(yake::graphics::ISceneNode* node) override
    {
        auto it = std::find_if(nodes.begin(), nodes.end(), [&](const auto& n) { return n.get() == node; });
        if (it == nodes.end())
            return;
        // Children are not destroyed with their parent; they stay in the world with their parent
        // set to null.
        for (auto& n : nodes)
            if (n->parent == node)
                n->parent = nullptr;
        destroyedNodes.push_back((*it)->name);
        nodes.erase(it);
    }
    void destroyEntity(yake::graphics::IEntity* entity) override
    {
        auto it = std::find_if(entities.begin(), entities.end(), [&](const auto& e) { return e.get() == entity; });
        if (it == entities.end())
            return;
        // Every node drops the entity before it is freed, so no node's entity list still points at
        // it.
        for (auto& n : nodes)
            n->detachEntity(entity);
        ++entitiesDestroyed;
        entities.erase(it);
    }
    void destroyLight(yake::graphics::ILight* light) override
    {
        // Destroyed lights leave no record or counter, and an unknown pointer leaves the list
        // unchanged.
        lights.erase(std::remove_if(lights.begin(), lights.end(), [&](const auto& l) { return l.get() == light; }),
                     lights.end());
    }
    void setAmbientLight(const yake::math::Color& c) override { ambient = c; }
    yake::math::Color getAmbientLight() const override { return ambient; }
    void setDefaultTextureFiltering(int f, unsigned a) override
    {
        filtering = f;
        anisotropy = a;
    }
    bool render(yake::math::Real) override
    {
        ++renders;
        return true;
    }
    void resize(int w, int h) override
    {
        width = w;
        height = h;
    }
    int getWidth() const override { return width; }
    int getHeight() const override { return height; }
    bool writeContentsToFile(const std::string&) override { return false; }
    bool loadMaterialScript(const std::string& file) override
    {
        materialScripts.push_back(file);
        return true;
    }
    Ogre::SceneManager* getEngineSceneManager() const override { return nullptr; }

    RecordingSceneNode* findNode(const std::string& name) const
    {
        // Linear search by exact name, returning the first match in creation order, or null if
        // none matches.
        for (const auto& n : nodes)
            if (n->name == name)
                return n.get();
        return nullptr;
    }

    std::map<std::string, Mesh> meshes;
    std::vector<std::unique_ptr<RecordingSceneNode>> nodes;
    std::vector<std::unique_ptr<RecordingEntity>> entities;
    std::vector<std::unique_ptr<RecordingCamera>> cameras;
    std::vector<std::unique_ptr<RecordingViewport>> viewports;
    std::vector<std::unique_ptr<RecordingLight>> lights;
    std::vector<std::string> destroyedNodes, materialScripts;
    yake::math::Color ambient;
    int filtering = -1;
    unsigned anisotropy = 0;
    int renders = 0, nodesMade = 0, entitiesMade = 0, entitiesDestroyed = 0, unnamed = 0;
    int width = 800, height = 600;
};

} // namespace recording
