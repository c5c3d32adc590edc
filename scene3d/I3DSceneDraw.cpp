/*
 * Builds and tears down the 3D graphics world (camera, viewport, three lights) and keeps the
 * registry of scene models and house parts. Models are tracked by entity pointer, by id and by
 * node name in parallel maps, and each add, bake swap or removal must update all of them together.
 * Collision objects are kept in step: models made from a resource wait in a pending list until
 * physics() is asked, while registered entities enter at once. initGraphics must succeed before
 * any model is made, and releaseGraphics or the destructor clears the scene while the world still
 * exists.
 */
#include "scene3d/I3DSceneDraw.h"

#include "bake/EntParam.h"

#include "scene3d/CollectionPara.h"
#include "config/ConfigFile.h"
#include "config/ConfigManager.h"
#include "config/ConfigSection.h"
#include "bus/MessageService.h"
#include "scene3d/UpdateBakedMessage.h"
#include "folders/folderMag.h"
#include "platform/corelane/ICamera.h"
#include "platform/corelane/IEntity.h"
#include "platform/corelane/IGraphicsSystem.h"
#include "platform/corelane/ILight.h"
#include "platform/corelane/ISceneNode.h"
#include "platform/corelane/IViewport.h"
#include "platform/corelane/IWorld.h"
#include "platform/corelane/Library.h"
#include "platform/corelane/StringUtil.h"
#include "platform/corelane/logger.h"
#include "scene3d/IViewWindow.h"
#include "scene3d/MissingEntity.h"
#include "house3d/ogre/OgreMeshBackend.h"
#include "platform/tessel/HouseSceneInfo.h"

#include <OgreRoot.h>
#include "scene3d/SceneCollisionNode.h"
#include "scene3d/physics/ogre/OgreMeshReader.h"

#include <algorithm>

using yake::graphics::ICamera;
using yake::graphics::IEntity;
using yake::graphics::ILight;
using yake::graphics::ISceneNode;
using yake::math::Color;
using yake::math::Quaternion;
using yake::math::Vector3;

namespace {

void logScene(const std::string& text)
{
    yake::logging::logger::instance().log(yake::logging::level_error, "Graphics", text);
}

Color colorOf(const std::string& text)
{
    // The text's three components become red, green and blue; alpha is always 1.
    const Vector3 v = yake::StringUtil::parseVector3(text);
    return Color(v.x, v.y, v.z, 1);
}

template <class T>
void eraseValue(std::vector<T>& list, const T& value)
{
    // Erase-remove idiom: every element equal to value goes, not only the first, and the relative
    // order of the rest is kept.
    list.erase(std::remove(list.begin(), list.end(), value), list.end());
}

} // namespace

I3DSceneDraw::I3DSceneDraw()
    : physics_(-100000, -100000, -100000, 100000, 100000, 100000, yake::bulletphyics::readLoadedMesh)
{
    // Light settings are read before any world exists, so startLights can use them later; they
    // survive releaseGraphics.
    readLightSettings();
    // The subscription is not made here but handed to the bus as a deferred call to
    // registerMessages.
    if (MessageService* bus = MessageService::getInstance())
        bus->deferCall(this, &I3DSceneDraw::registerMessages);
}

I3DSceneDraw::~I3DSceneDraw()
{
    if (MessageService* bus = MessageService::getInstance())
        bus->unregisterHandler(MSG_COLLECTION_REQUEST, this);
    // The house's engine parts and meshes go while the engine runs.
    if (world_)
        removeHouseParts();
    // The house drops its parts and engine links before its mesh backend is cleared and freed; the
    // house holds only the raw pointer from houseBackend_.get().
    house_.clearHouse();
    house_.releaseEngine();
    house_.setMeshBackend(nullptr);
    houseBackend_.reset();
    // Stand-ins are attached to world nodes: the world goes first.
    auxiliaryNodes_.clear();
    records_.clear();
    entities_.clear();
    // The world goes before the system that created it.
    world_.reset();
    system_.reset();
}

void I3DSceneDraw::readLightSettings()
{
    ConfigManager* config = ConfigManager::getInstance();
    if (!config)
        return;
    // Only the first config registered under "lightSet" is read; without a config manager, file or
    // "Setting" section the map stays empty and lightSetting returns an empty string for every
    // key.
    std::vector<ConfigFile*> files = config->getConfigs("lightSet");
    if (files.empty())
        return;
    const ConfigSection* section = static_cast<const ConfigFile*>(files.front())->getSection("Setting");
    if (!section)
        return;
    // Each of the eleven keys is stored whatever getValue gives for it, so lookups never fall
    // through to a missing key for these names.
    for (const char* key : {"BackColor", "DownDirLSp", "DownDirLDif", "DownDirLDir", "UpDirLSp", "UpDirLDif",
                            "UpDirLDir", "Am", "CamSp", "CamDif", "Attenuation"})
        lightSettings_[key] = section->getValue(key);
}

std::string I3DSceneDraw::lightSetting(const std::string& key) const
{
    auto it = lightSettings_.find(key);
    return it == lightSettings_.end() ? std::string() : it->second;
}

void I3DSceneDraw::registerMessages()
{
    if (MessageService* bus = MessageService::getInstance())
        bus->subscribe(this, MSG_COLLECTION_REQUEST, &I3DSceneDraw::onCollectionRequest);
}

int I3DSceneDraw::onCollectionRequest(MessagePtr message)
{
    // Any other message kind is left untouched; the reply is 1 either way.
    if (auto* para = dynamic_cast<CollectionPara*>(message.get()))
        para->world = world_;
    return 1;
}

int I3DSceneDraw::onUpdateBaked(MessagePtr message)
{
    // The house takes its light maps first; then every baked model changes
    // to its rebuilt mesh. Records whose entity went during the bake are skipped.
    auto* baked = dynamic_cast<UpdateBakedMessage*>(message.get());
    if (!baked || !baked->records)
        return 1;
    std::vector<I3DHouseMag::BakedPart> parts;
    // First pass: records that keep their mesh and still have an entity become house parts for the
    // light-map update, found through the entity address stored in record.word.
    for (const bake::EntParam& record : *baked->records) {
        if (record.keepMesh != 1 || !record.entity)
            continue;
        auto* entity = reinterpret_cast<IEntity*>(record.word);
        auto known = records_.find(entity);
        if (known == records_.end())
            continue;
        I3DHouseMag::BakedPart part;
        // House parts are known by their node's name (the engine names the entity itself).
        part.entityName = known->second.node->getName();
        part.hasSubMeshRecord = !record.subMeshes.empty();
        // Only the first sub-mesh's light map is passed; a record without sub-meshes sends
        // hasSubMeshRecord false and no light map.
        if (part.hasSubMeshRecord)
            part.lightMap = record.subMeshes.front().lightMapName;
        parts.push_back(part);
    }
    house_.onUpdateBaked(parts);
    // Second pass: only records that do not keep their mesh are swapped, after the house has taken
    // its light maps.
    for (bake::EntParam& record : *baked->records)
        if (record.keepMesh != 1)
            swapToBakedMesh(record);
    return 1;
}

void I3DSceneDraw::swapToBakedMesh(bake::EntParam& record)
{
    // A record whose model went during the bake has no entity any more.
    if (!record.entity || !world_)
        return;
    auto* old = reinterpret_cast<IEntity*>(record.word);
    auto it = records_.find(old);
    if (it == records_.end()) {
        // An entity no longer registered is marked done so that it is not looked at again.
        record.entity = nullptr;
        return;
    }
    IEntity* fresh = world_->createEntity(record.name, true);
    if (!fresh) {
        // The model keeps its unbaked mesh rather than vanish.
        logScene("baked mesh " + record.name + " missing: the model keeps its mesh");
        return;
    }
    // Negative sub-mesh indices are skipped; every other index gets its new material on the fresh
    // entity.
    for (const bake::EntParam::SubMeshRecord& sub : record.subMeshes)
        if (sub.index >= 0)
            fresh->setSubEntityMaterialName(static_cast<std::size_t>(sub.index), sub.newMaterialName);
    fresh->setCastShadows(old->getCastShadows());
    ISceneNode* node = it->second.node;
    node->detachEntity(old);
    node->attachEntity(fresh);
    // Copied before erase, because erasing invalidates it and the record is needed under the new
    // key.
    const ModelRecord moved = it->second;
    records_.erase(it);
    // The record, id and lists now name the fresh entity; the old one is destroyed only after
    // nothing refers to it.
    records_[fresh] = moved;
    idByEntity_.erase(old);
    idByEntity_[fresh] = moved.id;
    entityById_[moved.id] = fresh;
    std::replace(entities_.begin(), entities_.end(), old, fresh);
    std::replace(staticModels_.begin(), staticModels_.end(), old, fresh);
    if (currentEntity_ == old)
        currentEntity_ = fresh;
    world_->destroyEntity(old);
    record.entity = nullptr;
}

bool I3DSceneDraw::initGraphics(IViewWindow* view)
{
    // A second call while a world exists changes nothing and reports success, even with another
    // view.
    if (world_)
        return true;
    view_ = view;
    if (!start_.plugin.empty()) {
        // The plug-in is loaded before the registry is asked and stays loaded as long as library_
        // holds it; a failed load leaves nothing loaded.
        library_ = std::make_shared<yake::base::Library>(start_.plugin);
        if (!library_->isLoaded()) {
            logScene("graphics plug-in " + start_.plugin + " not loaded: " + library_->getError());
            library_.reset();
            return false;
        }
    }
    auto& registry = yake::graphics::IGraphicsSystem::getRegistry();
    yake::graphics::IGraphicsSystem::Creator creator =
        start_.system.empty() ? registry.getDefaultCreator() : registry.getCreator(start_.system);
    if (!creator) {
        logScene("no graphics system \"" + start_.system + "\" registered");
        return false;
    }
    system_ = creator();
    yake::graphics::WorldOptions options;
    options.mode = start_.mode;
    options.parentWindow = view ? view->nativeHandle() : 0;
    options.width = view ? view->width() : start_.width;
    options.height = view ? view->height() : start_.height;
    folderMag& folders = folderMag::Instance();
    // Each known folder is added once, in this order; "materials/" is appended afterwards without
    // that check.
    for (const char* type : {"mesh", "res", "texture", "Lightmap", "pic"}) {
        const std::string folder = folders.getFolder(type);
        if (!folder.empty() &&
            std::find(options.resourceFolders.begin(), options.resourceFolders.end(), folder) == options.resourceFolders.end())
            options.resourceFolders.push_back(folder);
    }
    options.resourceFolders.push_back("materials/");
    // A creator that yields no system also yields no world, and both paths clean up the same way.
    world_ = system_ ? system_->createWorld(options) : nullptr;
    if (!world_) {
        logScene("no graphics world");
        // The system goes, but a loaded plug-in library stays held.
        system_.reset();
        return false;
    }

    camera_ = world_->createCamera();
    if (camera_) {
        camera_->setFixedYawAxis(Vector3::UNIT_Y);
        camera_->setPosition(Vector3(400, 400, 400));
        camera_->lookAt(Vector3(0, 0, 0));
        camera_->setNearClipDistance(1);
        camera_->setFarClipDistance(100000);
        // 0.7853981 is about π/4.
        camera_->setFOVy(0.7853981f);
        camera_->setLodBias(5);
    }
    viewport_ = world_->createViewport(camera_);
    if (viewport_) {
        viewport_->setBackgroundColor(colorOf(lightSetting("BackColor")));
        viewport_->attachCamera(camera_);
    }
    // Made after the viewport; with a view window its size sets the ratio, otherwise the world's
    // size.
    updateCameraRatio();
    startLights();
    // The Ogre mesh backend is made only when the world exposes an engine scene manager and an
    // Ogre root exists; the flag passed says whether a render system is already set.
    if (world_->getEngineSceneManager() && Ogre::Root::getSingletonPtr()) {
        houseBackend_ = std::make_unique<HOUSE3D::OgreMeshBackend>(Ogre::Root::getSingleton().getRenderSystem() != nullptr);
        house_.setMeshBackend(houseBackend_.get());
    }
    house_.setMainCamera(camera_);
    house_.setWorld(world_.get());

    // Listeners learn of the new world; later requests are answered by onCollectionRequest.
    if (MessageService* bus = MessageService::getInstance())
        bus->sendMessage(std::make_shared<CollectionPara>(MSG_COLLECTION_READY, world_));
    return true;
}

void I3DSceneDraw::releaseGraphics()
{
    if (!world_)
        return;
    // The scene is cleared while the world still exists, because removals destroy entities and
    // nodes through it.
    clearScene();
    house_.releaseEngine();
    house_.setMeshBackend(nullptr);
    houseBackend_.reset();
    // Auxiliary nodes are destroyed here and not in clearScene, which keeps them and their names.
    for (ISceneNode* node : auxiliaryNodes_)
        world_->destroySceneNode(node);
    auxiliaryNodes_.clear();
    markers_.clear();
    reservedNames_.clear();
    nameCounters_.clear();
    currentNode_ = nullptr;
    currentEntity_ = nullptr;
    cameraLightNode_ = nullptr;
    cameraLight_ = nullptr;
    // These are owned by the world, so only the pointers are cleared; nextId_ is kept, so ids are
    // not reused after a restart.
    camera_ = nullptr;
    viewport_ = nullptr;
    world_.reset();
    system_.reset();
    view_ = nullptr;
}

void I3DSceneDraw::startLights()
{
    // The two directional lights are not kept in members; they live as long as the world.
    if (ILight* down = world_->createLight()) {
        down->setType(ILight::LT_DIRECTIONAL);
        down->setSpecularColor(colorOf(lightSetting("DownDirLSp")));
        down->setDiffuseColor(colorOf(lightSetting("DownDirLDif")));
        down->setDirection(yake::StringUtil::parseVector3(lightSetting("DownDirLDir")));
        down->setEnabled(true);
    }
    world_->setDefaultTextureFiltering(3, 8);
    if (ILight* up = world_->createLight()) {
        up->setType(ILight::LT_DIRECTIONAL);
        up->setSpecularColor(colorOf(lightSetting("UpDirLSp")));
        up->setDiffuseColor(colorOf(lightSetting("UpDirLDif")));
        up->setDirection(yake::StringUtil::parseVector3(lightSetting("UpDirLDir")));
        up->setEnabled(true);
        up->setCastShadows(false);
    }
    world_->setAmbientLight(colorOf(lightSetting("Am")));
    // The camera light node is made once; releaseGraphics resets the pointer, so the next world
    // gets a new node named "sceneLight".
    if (!cameraLightNode_) {
        cameraLightNode_ = world_->createSceneNode("sceneLight", nullptr);
        cameraLight_ = world_->createLight();
        if (cameraLight_) {
            cameraLight_->setType(ILight::LT_POINT);
            cameraLight_->setSpecularColor(colorOf(lightSetting("CamSp")));
            const yake::math::Vector4 a = yake::StringUtil::parseVector4(lightSetting("Attenuation"));
            cameraLight_->setAttenuation(a.x, a.y, a.z, a.w);
            cameraLight_->setDiffuseColor(colorOf(lightSetting("CamDif")));
            cameraLight_->setEnabled(true);
            cameraLight_->setCastShadows(false);
            if (cameraLightNode_)
                cameraLightNode_->attachLight(cameraLight_);
        }
    }
    // The camera light starts where the camera stands and is moved by updateView after every
    // camera change.
    if (cameraLightNode_ && camera_)
        cameraLightNode_->setPosition(camera_->getPosition());
}

void I3DSceneDraw::updateCameraRatio()
{
    if (!camera_)
        return;
    // A view window's size wins; without one, the world's size is used, and without either both
    // are 0 and the ratio stays as it was.
    const int w = view_ ? view_->width() : (world_ ? world_->getWidth() : 0);
    const int h = view_ ? view_->height() : (world_ ? world_->getHeight() : 0);
    if (w > 0 && h > 0)
        camera_->setAspectRatio(static_cast<float>(w) / static_cast<float>(h));
}

void I3DSceneDraw::updateView(ICamera* camera)
{
    // The camera light follows the given camera, which need not be camera_.
    if (cameraLightNode_ && camera)
        cameraLightNode_->setPosition(camera->getPosition());
}

void I3DSceneDraw::turnCamera(float a, float b)
{
    if (!camera_)
        return;
    // The offset is scaled so that 500 maps to 90 in the unit pitch and yaw take: b = 250 pitches
    // by 45. The pitch is applied before the yaw.
    camera_->pitch(b / 500 * 90);
    camera_->yaw(a / 500 * 90);
    updateView(camera_);
}

void I3DSceneDraw::panCamera(float dx, float dy)
{
    if (!camera_)
        return;
    // Each offset is divided by -5, so dx = 10 moves -2 along the camera's own x axis; dy moves
    // along its z axis.
    camera_->moveRelative(Vector3(dx / -5, 0, 0));
    camera_->moveRelative(Vector3(0, 0, dy / -5));
    updateView(camera_);
}

void I3DSceneDraw::moveCameraRelative(const Vector3& v)
{
    if (!camera_)
        return;
    camera_->moveRelative(v);
    updateView(camera_);
}

void I3DSceneDraw::setCameraPosition(const Vector3& v)
{
    if (!camera_)
        return;
    camera_->setPosition(v);
    updateView(camera_);
}

bool I3DSceneDraw::renderFrame()
{
    // Visibility is updated for the current camera before the frame is drawn.
    if (world_)
        house_.updateVisibility(camera_);
    return world_ && world_->render(0);
}

bool I3DSceneDraw::reserveName(const std::string& name)
{
    // Returns false when the name was already reserved, so a name can be claimed only once until
    // the sets are cleared.
    return reservedNames_.insert(name).second;
}

std::string I3DSceneDraw::makeUniqueName(const std::string& base)
{
    // The counter for a base starts at 1 and persists across calls. Example: with "chair1" already
    // reserved, base "chair" tries "chair1" (refused), then takes "chair2", and the counter stays
    // at 3.
    int& counter = nameCounters_.try_emplace(base, 1).first->second;
    for (;;) {
        const std::string candidate = base + std::to_string(counter);
        ++counter;
        if (reserveName(candidate))
            return candidate;
    }
}

int I3DSceneDraw::createModelFromResource(const std::string& resourceName)
{
    if (!world_)
        return -1;
    // The node gets a numbered name, such as "sofa1" for resource "sofa", while the entity is made
    // from the plain resource name.
    const std::string name = makeUniqueName(resourceName);
    ISceneNode* node = world_->createSceneNode(name, nullptr);
    if (!node)
        return -1;
    IEntity* entity = world_->createEntity(resourceName, false);
    if (!entity) {
        // Nothing of a model that cannot be shown stays behind.
        logScene("model " + resourceName + " cannot be made");
        // The node is destroyed again, so a failed model leaves no node; its name stays reserved.
        world_->destroySceneNode(node);
        return -1;
    }
    currentNode_ = node;
    currentEntity_ = entity;
    entity->setCastShadows(true);
    node->attachEntity(entity);
    const int id = nextId_++;
    records_[entity] = ModelRecord{node, resourceName, 0, id};
    entities_.push_back(entity);
    nodeByName_[name] = node;
    // No collision object yet: it is added by addPendingCollisionObjects when physics() is next
    // called.
    pendingCollision_[id] = node;
    idByEntity_[entity] = id;
    entityById_[id] = entity;
    return id;
}

ISceneNode* I3DSceneDraw::createModelNode(const Vector3& position, const std::string& name,
                                          const Quaternion& orientation)
{
    if (!world_)
        return nullptr;
    if (!reserveName(name))
        makeUniqueName(name);
    // The world always receives the base with a counter appended, as makeUniqueName builds it.
    const std::string unique = makeUniqueName(name);
    ISceneNode* node = world_->createSceneNode(unique, nullptr);
    if (!node)
        return nullptr;
    currentNode_ = node;
    node->setPosition(position);
    node->setOrientation(orientation);
    return node;
}

IEntity* I3DSceneDraw::createSceneEntity(const std::string& meshName, bool baked)
{
    if (!world_)
        return nullptr;
    IEntity* entity = world_->createEntity(meshName, baked);
    if (!entity) {
        logScene("mesh " + meshName + " missing: the model keeps a stand-in");
        auto standIn = std::make_unique<MissingEntity>(meshName, baked);
        entity = standIn.get();
        standIns_.emplace(entity, std::move(standIn));
    }
    currentEntity_ = entity;
    return entity;
}

bool I3DSceneDraw::isStandIn(const IEntity* entity) const
{
    return standIns_.count(entity) != 0;
}

bool I3DSceneDraw::registerEntity(ISceneNode* node, IEntity* entity)
{
    if (!node || !entity)
        return false;
    // An entity on an auxiliary node is attached but gets no id, record or collision object; the
    // call still reports success.
    if (std::find(auxiliaryNodes_.begin(), auxiliaryNodes_.end(), node) != auxiliaryNodes_.end()) {
        node->attachEntity(entity);
        entity->setCastShadows(false);
        return true;
    }
    entity->setCastShadows(false);
    node->attachEntity(entity);
    const int id = nextId_++;
    records_[entity] = ModelRecord{node, node->getName(), 0, id};
    entities_.push_back(entity);
    nodeByName_[node->getName()] = node;
    // The shape is made from the node's first entity: the node's further entities add nothing to it.
    const int type = house_.getCollisionShapeType(node);
    if (type != 0 && !isStandIn(entity) && !physics_.hasObject(node->getName()))
        addToCollision(node, type);
    idByEntity_[entity] = id;
    entityById_[id] = entity;
    return true;
}

void I3DSceneDraw::keepUnplacedNode(const Daz::UnplacedNode& node, const std::string& reason)
{
    logScene("node " + node.node.name + " not placed: " + reason + "; kept as it was for saving");
    unplaced_.push_back(node);
}

void I3DSceneDraw::addToCollision(ISceneNode* node, int shapeType)
{
    // The shape reads the mesh's buffers from the engine: in its GL context,
    // whatever other window (the web view's, say) made its own current.
    auto add = [&] { physics_.addEntity(SceneCollisionNode(*node), shapeType); };
    if (world_)
        world_->runInEngineContext(add);
    else
        add();
}

void I3DSceneDraw::addPendingCollisionObjects()
{
    // The map is moved out and then cleared, because a moved-from map is valid but its content is
    // unspecified.
    const std::map<int, ISceneNode*> pending = std::move(pendingCollision_);
    pendingCollision_.clear();
    // Many at once (a shared scene's models arrive so) enter in bulk.
    physics_.beginBulkAdd();
    for (const auto& entry : pending)
        addToCollision(entry.second, 6);
    physics_.endBulkAdd();
}

ISceneNode* I3DSceneDraw::createAuxiliaryNode(const Vector3& position)
{
    if (!world_)
        return nullptr;
    // Names run "CollisionFlag1", "CollisionFlag2" and so on through the shared counters.
    ISceneNode* node = world_->createSceneNode(makeUniqueName("CollisionFlag"), nullptr);
    if (!node)
        return nullptr;
    node->setPosition(position);
    auxiliaryNodes_.push_back(node);
    return node;
}

void I3DSceneDraw::destroyNodeWithEntities(ISceneNode* node)
{
    for (IEntity* entity : node->getAttachedEntities()) {
        node->detachEntity(entity);
        if (standIns_.erase(entity) == 0 && world_)
            world_->destroyEntity(entity);
    }
    if (world_)
        world_->destroySceneNode(node);
}

void I3DSceneDraw::removeModel(int id)
{
    removeModel(id, false);
}

void I3DSceneDraw::removeModel(int id, bool wholeScene)
{
    // An unknown id, or one whose entity has no record, is ignored.
    ISceneNode* node = getModelNode(id);
    if (!node)
        return;
    IEntity* entity = entityById_[id];
    // For a whole-scene clear the caller empties these lists at once instead of once per model.
    if (!wholeScene) {
        eraseValue(staticModels_, entity);
        eraseValue(entities_, entity);
    }
    // A model still pending never entered the physics world; in a whole-scene clear the caller has
    // already removed everything.
    if (pendingCollision_.erase(id) || wholeScene) {
        // Its collision object was never made, or is gone already.
    } else if (!house_.isHouseEntity(node)) {
        if (!isStandIn(entity))
            physics_.removeEntity(node->getName(), false);
    } else if (house_.getCollisionShapeType(node) != 0) {
        physics_.removeEntity(node->getName(), true);
    }
    dropContactsOf(node->getName());
    // The lookups go before the node is destroyed, since forgetModel reads the node's name.
    forgetModel(id, node, entity);
    destroyNodeWithEntities(node);
}

void I3DSceneDraw::forgetModel(int id, ISceneNode* node, IEntity* entity)
{
    idByEntity_.erase(entity);
    records_.erase(entity);
    nodeByName_.erase(node->getName());
    if (currentNode_ == node)
        currentNode_ = nullptr;
    if (currentEntity_ == entity)
        currentEntity_ = nullptr;
    entityById_.erase(id);
}

void I3DSceneDraw::removeModels()
{
    std::vector<ISceneNode*> nodes;
    collectModelNodes(nodes);
    for (ISceneNode* node : nodes) {
        const std::vector<IEntity*> attached = node->getAttachedEntities();
        // A node without entities cannot be mapped to an id and is left alone; otherwise its first
        // entity gives the id.
        if (attached.empty())
            continue;
        auto it = idByEntity_.find(attached.front());
        if (it != idByEntity_.end())
            removeModel(it->second);
    }
}

void I3DSceneDraw::clearScene()
{
    // Counters and reservations are emptied here; the names of surviving auxiliary nodes are
    // reserved again at the end.
    unplaced_.clear();
    nameCounters_.clear();
    reservedNames_.clear();
    std::vector<ISceneNode*> houseNodes;
    collectHouseNodes(houseNodes);
    // Every collision object goes at once (one by one, each would cost a
    // pass over all the others); house parts' meshes are cached under their node names.
    std::vector<std::string> houseParts;
    for (ISceneNode* node : houseNodes)
        if (house_.getCollisionShapeType(node) != 0)
            houseParts.push_back(node->getName());
    // Only house parts with a shape type are named here; models are removed without per-model
    // physics calls, since removeModel is told the whole scene is going.
    physics_.removeAllEntities(houseParts);
    pendingCollision_.clear();
    std::vector<ISceneNode*> modelNodes;
    collectModelNodes(modelNodes);
    for (ISceneNode* node : modelNodes) {
        const std::vector<IEntity*> attached = node->getAttachedEntities();
        auto it = attached.empty() ? idByEntity_.end() : idByEntity_.find(attached.front());
        if (it != idByEntity_.end())
            removeModel(it->second, true);
    }
    // House parts are removed after the models, found through their nodes' attached entities.
    for (ISceneNode* node : houseNodes)
        for (IEntity* entity : node->getAttachedEntities())
            if (idByEntity_.count(entity))
                removeModel(idByEntity_[entity], true);
    // The maps and lists are emptied outright once every model has gone through removeModel.
    records_.clear();
    idByEntity_.clear();
    entityById_.clear();
    nodeByName_.clear();
    entities_.clear();
    staticModels_.clear();
    // Numbering starts again, but names of nodes that live on stay taken:
    // a second node of the same name would be refused by the world.
    for (ISceneNode* node : auxiliaryNodes_)
        reserveName(node->getName());
    house_.clearHouse();
    keptHouse_.reset();
}

void I3DSceneDraw::collectModelNodes(std::vector<ISceneNode*>& out)
{
    // Nodes already in out are never added twice, and nodes carrying several entities are listed
    // once.
    std::unordered_set<ISceneNode*> seen(out.begin(), out.end());
    for (IEntity* entity : entities_) {
        auto it = records_.find(entity);
        if (it == records_.end() || house_.isHouseEntity(it->second.node))
            continue;
        ISceneNode* node = it->second.node;
        if (!seen.insert(node).second)
            continue;
        // Collecting also deselects each node it lists.
        if (node->isSelected())
            node->setSelected(false, false);
        out.push_back(node);
    }
}

void I3DSceneDraw::collectHouseNodes(std::vector<ISceneNode*>& out)
{
    // Unlike collectModelNodes, there is no deduplication: a house node appears once per
    // registered entity on it.
    for (IEntity* entity : entities_) {
        auto it = records_.find(entity);
        if (it != records_.end() && house_.isHouseEntity(it->second.node))
            out.push_back(it->second.node);
    }
}

void I3DSceneDraw::listModelIds(std::map<std::string, int>& models, std::map<std::string, int>& houseParts) const
{
    for (const auto& kv : records_) {
        // Entries are keyed by node name, so a node with several registered entities yields a
        // single entry.
        auto& target = house_.isHouseEntity(kv.second.node) ? houseParts : models;
        target[kv.second.node->getName()] = kv.second.id;
    }
}

IEntity* I3DSceneDraw::getModelEntity(int id) const
{
    auto it = entityById_.find(id);
    return it == entityById_.end() ? nullptr : it->second;
}

ISceneNode* I3DSceneDraw::getModelNode(int id) const
{
    // The node is found through the entity, so both entityById_ and records_ must hold the model.
    IEntity* entity = getModelEntity(id);
    if (!entity)
        return nullptr;
    auto it = records_.find(entity);
    return it == records_.end() ? nullptr : it->second.node;
}

int I3DSceneDraw::getModelId(IEntity* entity) const
{
    auto it = idByEntity_.find(entity);
    // -1 marks an entity without an id, such as one on an auxiliary node.
    return it == idByEntity_.end() ? -1 : it->second;
}

const ModelRecord* I3DSceneDraw::getModelRecord(IEntity* entity) const
{
    auto it = records_.find(entity);
    // The pointer stays valid until that entity's record is erased; a rehash does not move the
    // elements of an unordered_map.
    return it == records_.end() ? nullptr : &it->second;
}
