/*
 * Drives light baking. It collects scene and house entities into bake records and hands them, with
 * the configured lights, to the baker singleton. After a bake it re-indexes the output folders,
 * detaches records whose entity is gone, loads light maps and materials, and broadcasts the record
 * list. The constructor creates the baker and the destructor deletes it, while lights_ owns its
 * LightParam objects. Calls that touch engine buffers or textures go through inEngine, and the
 * expected order is collectEntities, which also creates the lights, then onBakeOver once the bake
 * is over.
 */
#include "scene3d/BakeManager.h"

#include "bake/Lumivane.h"
#include "bus/MessageIds.h"
#include "bus/MessageService.h"
#include "folders/folderMag.h"
#include "platform/corelane/IEntity.h"
#include "platform/corelane/ISceneNode.h"
#include "platform/corelane/IWorld.h"
#include "platform/corelane/logger.h"
#include "platform/tessel/SerializeRenderDesc.h"
#include "resource_library/ModelObjectProperty.h"
#include "resource_library/ResourceDescription.h"
#include "resource_library/ResourceMag.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "scene3d/ImplNameServiceUtil.h"
#include "scene3d/UpdateBakedMessage.h"

#include <OgreMath.h>
#include <OgreResourceGroupManager.h>

#include <algorithm>
#include <cstdint>

using yake::graphics::IEntity;
using yake::graphics::ISceneNode;

namespace {

// Null when no scene manager exists; every caller checks before use.
I3DSceneDraw* sceneDraw()
{
    ISceneMag* mag = ISceneMag::getInstance();
    return mag ? &mag->get3DScene() : nullptr;
}

Ogre::Vector3 toOgre(const yake::math::Vector3& v) { return Ogre::Vector3(v.x, v.y, v.z); }
// Ogre's quaternion constructor takes w first, so the components are passed as w, x, y, z.
Ogre::Quaternion toOgre(const yake::math::Quaternion& q) { return Ogre::Quaternion(q.w, q.x, q.y, q.z); }

} // namespace

BakeManager::BakeManager(std::shared_ptr<yake::graphics::IWorld> world, const Ogre::ColourValue& ambient, float radius,
                         const std::string& meshFolder, const std::string& lightMapFolder)
    : world_(std::move(world)), records_(std::make_shared<Records>()), readParams_(&BakeManager::libraryParams),
      makeName_([] {
          ResourceMag* mag = ResourceMag::Instance();
          return mag ? mag->makeMachineUniqueName() : std::string();
      })
{
    const std::string meshes = meshFolder.empty() ? folderMag::Instance().getFolder("mesh") : meshFolder;
    const std::string maps = lightMapFolder.empty() ? folderMag::Instance().getFolder("Lightmap") : lightMapFolder;
    // The new baker is reached afterwards only through getSingletonPtr, and the destructor closes
    // and deletes it.
    new bake::Lumivane(ambient, radius, meshes, maps);
    if (MessageService* bus = MessageService::getInstance())
        bus->deferCall(this, &BakeManager::registerMessages);
}

BakeManager::~BakeManager()
{
    if (MessageService* bus = MessageService::getInstance()) {
        bus->unregisterHandler(MSG_MODEL_DISPLAY_ON, this);
        bus->unregisterHandler(MSG_MODEL_DISPLAY_OFF, this);
    }
    if (bake::Lumivane* baker = bake::Lumivane::getSingletonPtr()) {
        baker->closeBake();
        delete baker;
    }
    // lights_ owns every stored LightParam, so they are deleted here.
    for (auto& kv : lights_)
        delete kv.second;
}

void BakeManager::registerMessages()
{
    if (MessageService* bus = MessageService::getInstance()) {
        bus->subscribe(this, MSG_MODEL_DISPLAY_ON, &BakeManager::onDisplayFlag);
        bus->subscribe(this, MSG_MODEL_DISPLAY_OFF, &BakeManager::onDisplayFlag);
    }
}

// Example: entity "chair-01", index 2, material "Wood" give "bake-chair_01-2-Wood". Dashes inside
// the material name are kept.
std::string BakeManager::bakedMaterialName(const std::string& entityName, std::size_t index, const std::string& material)
{
    // The scene file cuts these names at '-': the entity's own dashes must not count.
    std::string name = entityName;
    std::replace(name.begin(), name.end(), '-', '_');
    return "bake-" + name + "-" + std::to_string(index) + "-" + material;
}

// Returns an empty map when there is no ResourceMag or no registered property, when no description
// file is found, or when parsing fails.
std::map<std::string, std::string> BakeManager::libraryParams(const std::string& resource)
{
    std::map<std::string, std::string> params;
    ResourceMag* mag = ResourceMag::Instance();
    if (!mag)
        return params;
    std::shared_ptr<ModelObjectProperty> property = mag->registry().getResourceProperty(resource);
    if (!property)
        return params;
    // The description names its file alone: it lives in the library's folders.
    const std::string file = findDescriptionFile(property->getRenderDescFile());
    if (file.empty())
        return params;
    Tessel::SerializeRenderDesc desc(file);
    if (desc.parse())
        desc.getProperties(params);
    return params;
}

void BakeManager::appendRecords(const std::vector<ISceneNode*>& nodes, bool houseParts)
{
    ImplNameServiceUtil names;
    for (ISceneNode* node : nodes) {
        // Nodes named like an entry in lights_ are skipped, so light carriers get no bake record.
        if (!node || lights_.count(node->getName()))
            continue;
        // Only the x scale is used, and a scale below 0.001, such as 0, is treated as 1.
        float scale = node->getScale().x;
        if (scale < 0.001f)
            scale = 1.0f;
        for (IEntity* entity : node->getAttachedEntities()) {
            if (!entity || !entity->getEngineEntity())
                continue;
            bake::EntParam record;
            record.position = toOgre(node->getPosition());
            record.orientation = toOgre(node->getOrientation());
            record.scale = scale;
            // The entity pointer is stored as an integer so dropStaleEntities can later match
            // records against the live entity list.
            record.word = reinterpret_cast<std::uintptr_t>(entity);
            record.entity = entity->getEngineEntity();
            record.keepMesh = houseParts ? 1 : 0;
            const bool baked = entity->isBaked();
            record.ownMap = baked ? 1 : 0;
            const std::string mesh = entity->getMeshName();
            // House parts keep their mesh name and read no params. An already baked entity keeps
            // its mesh name but reads params of the mesh it came from, and an unbaked one gets the
            // baked mesh name and its own mesh's params.
            if (houseParts) {
                record.name = mesh;
            } else if (baked) {
                record.name = mesh;
                record.params = readParams_(names.getMeshFromBakedMesh(mesh));
            } else {
                record.name = names.getBakedMeshFromMesh(mesh);
                record.params = readParams_(mesh);
            }
            for (std::size_t i = 0; i < entity->getNumSubEntities(); ++i) {
                bake::EntParam::SubMeshRecord sub;
                sub.index = static_cast<int>(i);
                sub.name = entity->getSubEntityMaterialName(i);
                // Only unbaked scene entities get a new bake material name. Every submesh gets its
                // own light map name from makeName_.
                sub.newMaterialName =
                    houseParts || baked ? sub.name : bakedMaterialName(entity->getName(), i, sub.name);
                sub.lightMapName = makeName_();
                record.subMeshes.push_back(sub);
            }
            records_->push_back(record);
        }
    }
}

void BakeManager::collectEntities()
{
    bake::Lumivane* baker = bake::Lumivane::getSingletonPtr();
    // The baker's models and lights are cleared even when there is no world, so an aborted
    // collection leaves it empty.
    if (baker)
        baker->clearModelsAndLights();
    if (!world_ || !baker)
        return;
    // A fresh list: receivers of the last 1002 may still hold the old one.
    records_ = std::make_shared<Records>();
    ISceneMag* mag = ISceneMag::getInstance();
    if (mag)
        appendRecords(mag->getAllSceneNodes(), false);
    if (I3DSceneDraw* draw = sceneDraw()) {
        std::vector<ISceneNode*> houseNodes;
        draw->collectHouseNodes(houseNodes);
        appendRecords(houseNodes, true);
    }
    // Rebuilt meshes get hardware buffers: the engine's context must be current.
    inEngine([&] { baker->importBakeEnt(*records_); });
    // Runs after the import and places each configured light at its node's current position.
    createLights();
}

void BakeManager::createLights()
{
    bake::Lumivane* baker = bake::Lumivane::getSingletonPtr();
    I3DSceneDraw* draw = sceneDraw();
    if (!baker || !draw)
        return;
    std::map<std::string, int> models, houseParts;
    draw->listModelIds(models, houseParts);
    // Each light uses the node of the model, then the house part, bearing its name, and is skipped
    // if neither exists. Its direction is the node's orientation applied to -Z, and 30 degrees
    // become about 0.524 radians.
    for (const auto& kv : lights_) {
        auto it = models.find(kv.first);
        ISceneNode* node = nullptr;
        if (it != models.end())
            node = draw->getModelNode(it->second);
        else if ((it = houseParts.find(kv.first)) != houseParts.end())
            node = draw->getModelNode(it->second);
        if (!node)
            continue;
        const LightParam& p = *kv.second;
        const Ogre::Quaternion q = toOgre(node->getOrientation());
        baker->createLightSource(p.name, p.energy, toOgre(node->getPosition()), q * Ogre::Vector3(0, 0, -1), p.colour,
                                 p.particleCount, Ogre::Radian(p.angle * Ogre::Math::fDeg2Rad), p.bounces, p.range);
    }
}

// Takes ownership of param. A new name stores the pointer. For an existing name with a different
// object, the values are copied into the stored one and param is deleted, so the caller must not
// use it afterwards. Passing the stored pointer again changes nothing.
void BakeManager::setLightParam(LightParam* param)
{
    if (!param)
        return;
    auto it = lights_.find(param->name);
    if (it == lights_.end()) {
        lights_[param->name] = param;
        return;
    }
    if (it->second != param) {
        *it->second = *param;
        delete param;
    }
}

void BakeManager::removeLightParam(const std::string& name)
{
    auto it = lights_.find(name);
    if (it == lights_.end())
        return;
    // Deletes the owned object, so a pointer obtained earlier from getLightParam for this name
    // must not be used afterwards.
    delete it->second;
    lights_.erase(it);
}

LightParam* BakeManager::getLightParam(const std::string& name) const
{
    auto it = lights_.find(name);
    // The returned pointer stays owned by lights_; the caller must not delete it.
    return it == lights_.end() ? nullptr : it->second;
}

void BakeManager::dropStaleEntities()
{
    I3DSceneDraw* draw = sceneDraw();
    if (!draw)
        return;
    const std::vector<IEntity*>& live = draw->registeredEntities();
    bake::Lumivane* baker = bake::Lumivane::getSingletonPtr();
    for (bake::EntParam& r : *records_) {
        auto* entity = reinterpret_cast<IEntity*>(r.word);
        // Records already detached, or whose entity is still registered, are left as they are.
        if (!r.entity || std::find(live.begin(), live.end(), entity) != live.end())
            continue;
        // The baker's own copy of the record forgets the engine entity too.
        if (baker)
            baker->forgetEntity(r.entity);
        r.entity = nullptr;
    }
}

void BakeManager::reindexBakeFolders()
{
    // The engine finds a file written after its folder was indexed only once
    // the folder is indexed again: the baked meshes and light maps are new.
    bake::Lumivane* baker = bake::Lumivane::getSingletonPtr();
    Ogre::ResourceGroupManager* groups = Ogre::ResourceGroupManager::getSingletonPtr();
    if (!baker || !groups)
        return;
    // Each folder is removed and re-added as FileSystem in every group that lists it. An Ogre
    // exception is logged and the loop moves on to the next group.
    for (const std::string& folder : {baker->getMeshPath(), baker->getLightMapPath()})
        for (const std::string& group : groups->getResourceGroups())
            if (groups->resourceLocationExists(folder, group)) {
                try {
                    groups->removeResourceLocation(folder, group);
                    groups->addResourceLocation(folder, "FileSystem", group);
                } catch (const Ogre::Exception& e) {
                    yake::logging::logger::instance().log(yake::logging::level_error, "bake",
                                                          "resource folder " + folder + ": " + e.getDescription());
                }
            }
}

// Folders are re-indexed before the maps and materials are loaded, so the newly written files are
// found. Records of vanished entities are detached, in the baker too, before that load.
void BakeManager::onBakeOver()
{
    reindexBakeFolders();
    dropStaleEntities();
    if (bake::Lumivane* baker = bake::Lumivane::getSingletonPtr())
        inEngine([baker] {
            baker->loadDecodedMaps();
            baker->createNewMaterial();
        });
    // The message shares records_; collectEntities swaps in a new list instead of clearing this
    // one.
    if (MessageService* bus = MessageService::getInstance())
        bus->sendMessage(std::make_shared<UpdateBakedMessage>(records_));
}

// True when there is no baker. Otherwise returns what loadDecodedMaps reports for the given
// seconds, run in the engine context.
bool BakeManager::loadLightMapTextures(double seconds)
{
    bake::Lumivane* baker = bake::Lumivane::getSingletonPtr();
    bool done = true;
    if (baker)
        inEngine([&] { done = baker->loadDecodedMaps(seconds); });
    return done;
}

// Without a world, the work runs directly on the caller's thread.
void BakeManager::inEngine(const std::function<void()>& work)
{
    if (world_)
        world_->runInEngineContext(work);
    else
        work();
}

void BakeManager::updateLightMap(float lightScale, float ambientScale)
{
    // The maps' textures are written in place: the engine's context must be current.
    if (bake::Lumivane* baker = bake::Lumivane::getSingletonPtr())
        inEngine([&] { baker->updateLightMap(lightScale, ambientScale); });
}

void BakeManager::rewriteLightMap()
{
    if (bake::Lumivane* baker = bake::Lumivane::getSingletonPtr())
        baker->rewriteLightMap();
}

int BakeManager::onDisplayFlag(MessagePtr message)
{
    // Returns -1 for a null message or any other id, and 1 otherwise, even when the param is
    // negative or no scene draw exists. ON sets the model's display flag and OFF clears it.
    if (!message || (message->id != MSG_MODEL_DISPLAY_ON && message->id != MSG_MODEL_DISPLAY_OFF))
        return -1;
    if (message->param >= 0)
        if (I3DSceneDraw* draw = sceneDraw())
            draw->setModelDisplayFlag(message->param, message->id == MSG_MODEL_DISPLAY_ON);
    return 1;
}
