/*
 * Keeps the 3D house in the scene. It builds a CHouse through the mesh backend, from a plan or
 * from saved scene info, and registers each part in table_ and as a scene node and entity. It also
 * keeps each part's visibility, runs a floor reflection rendered to a texture, and lets the user
 * cut panels into walls with a rubber band. Public calls wrap a *Now method in inEngine, so the
 * work runs in the world's engine context once a create call has set world_; releaseEngine clears
 * it. engine_ maps a part name to its index in engineParts_, and roomParts_ holds those indexes
 * for each room's floor and ceiling. A wall cut is beginWallCut, any number of dragWallCut calls,
 * then cutWall.
 */
#include "house3d/scene/I3DHouseMag.h"

#include "house3d/CBackGroundWallMesh.h"
#include "house3d/CHouse.h"
#include "house3d/CWallMesh.h"
#include "house3d/IHouseMeshBackend.h"
#include "house3d/SurfaceCarry.h"
#include "house3d/WallCut.h"
#include "plan2d/PlanModel.h"
#include "platform/corelane/ICamera.h"
#include "platform/corelane/IEntity.h"
#include "platform/corelane/ISceneNode.h"
#include "platform/corelane/IWorld.h"
#include "platform/corelane/Ray.h"
#include "platform/corelane/logger.h"
#include "platform/tessel/HouseSceneInfo.h"
#include "platform/win/MessageBox.h"

#include <Ogre.h>
#include <OgreMovablePlane.h>

#include <optional>

using HOUSE3D::FloorReflectionRule;
using HOUSE3D::PickInfo;
using HOUSE3D::Vec3;

namespace {

// The reflection is set up once per process, by the first house build.
bool reflectionPending = true;

// Same name as the mesh backend's neutral white texture. Detach puts a floor's reflection unit
// back on it.
const char* const kNeutralTexture = "HouseNeutralWhite";
// Name of the unit in pass 0 of a floor material that carries the reflection. It is looked up by
// name, not by index.
const char* const kReflectionUnit = "rendertexture";

Vec3 toVec3(const yake::math::Vector3& v)
{
    return {v.x, v.y, v.z};
}

// Every house problem is logged at error level under "House".
void logHouse(const std::string& text)
{
    yake::logging::logger::instance().log(yake::logging::level_error, "House", text);
}

// Logs nothing when no surface was textured. For example, {3, 1} reports 3 surfaces carried over
// and 1 not.
void logCarried(HOUSE3D::CarryCount count)
{
    if (count.carried == 0 && count.lost == 0)
        return;
    yake::logging::logger::instance().log(
        yake::logging::level_information, "House",
        "rebuilt from the plan: " + std::to_string(count.carried) + " textured surfaces carried over, "
            + std::to_string(count.lost) + " not carried over");
}

} // namespace

I3DHouseMag::I3DHouseMag() = default;

// Goes through releaseEngine, so the release still runs in the engine context while world_ is set.
I3DHouseMag::~I3DHouseMag()
{
    releaseEngine();
}

// Engine objects are only told to stop: the listener is removed only while the reflection texture
// still exists, and the camera is reset only while a root exists. Exceptions are logged, and the
// four pointers are cleared in every case, without destroying what they point to.
void I3DHouseMag::releaseEngineNow()
{
    try {
        removeRubberBand();
        if (reflectionTarget_ && Ogre::TextureManager::getSingletonPtr() &&
            Ogre::TextureManager::getSingleton().resourceExists(kReflectTexture))
            reflectionTarget_->removeListener(this);
        if (reflectionCamera_ && Ogre::Root::getSingletonPtr()) {
            reflectionCamera_->disableReflection();
            reflectionCamera_->disableCustomNearClipPlane();
        }
    } catch (const Ogre::Exception& e) {
        logHouse(std::string("releasing the engine objects: ") + e.what());
    }
    reflectionTarget_ = nullptr;
    reflectionCamera_ = nullptr;
    reflectionView_ = nullptr;
    mainCamera_ = nullptr;
}

// The flag is shared by the whole process, so every instance reports true once any instance has
// set up the reflection.
bool I3DHouseMag::reflectionSetUp()
{
    return !reflectionPending;
}

// Part names double as mesh and material names, so one batch removes both kinds. This needs table_
// to still list the parts, which is why forget and failedBuild call it before clearing the table.
void I3DHouseMag::removeEngineMeshes()
{
    // All at once, before the house's meshes would each remove their own.
    if (!house_ || !backend_)
        return;
    std::vector<std::string> names;
    names.reserve(table_.parts().size());
    for (const auto& part : table_.parts())
        names.push_back(part.first);
    backend_->removeMeshesAndMaterials(names);
}

// Order matters: the engine meshes go while table_ still names them, the floor set empties before
// auto-update is switched off, and house_ goes last. Scene nodes and entities are not destroyed
// here.
void I3DHouseMag::forget()
{
    removeEngineMeshes();
    reflectingFloors_.clear();
    renderReflectionOnlyWhenShown();
    table_.clear();
    roomParts_.clear();
    engine_.clear();
    engineParts_.clear();
    house_.reset();
}


bool I3DHouseMag::getHouse(Tessel::HouseSceneInfo& info) const
{
    if (!house_)
        return false;
    house_->getSceneInfo(info);
    return true;
}

// The looks are captured before forget, which resets house_. A plan with no walls, or whose
// outlines are all empty, leaves no house, and every previously textured surface is logged as not
// carried over.
void I3DHouseMag::createHouseFromPlanNow(const PlanModel& plan, yake::graphics::IWorld& world, Nodes& nodes,
                                         Entities& entities)
{
    // The user's texturing goes over to the new house by where each surface
    // stands: wall and room numbers change with the plan.
    std::optional<HOUSE3D::HouseLooks> looks;
    if (house_)
        looks = HOUSE3D::captureLooks(*house_);
    forget();
    bool anyOutline = false;
    for (const auto& [id, segments] : plan.outlines())
        anyOutline = anyOutline || !segments.empty();
    if (plan.walls().empty() || !anyOutline) {
        if (looks)
            logCarried({0, looks->textured()});
        return;
    }
    try {
        // The build steps run in this order, each working on the results of the one before. Only
        // engine exceptions are caught, and they lead to failedBuild.
        house_ = std::make_unique<HOUSE3D::CHouse>(plan, plan.outlines(), backend_);
        house_->buildRooms();
        house_->countWallRooms();
        house_->computeOuterNormals();
        house_->orientWalls();
        house_->buildWallMeshes();
        house_->setName(houseName);
        if (looks)
            logCarried(HOUSE3D::carryLooks(*looks, *house_));
        registerHouse(world, nodes, entities);
        afterBuild(world);
    } catch (const Ogre::Exception& e) {
        failedBuild(world, nodes, entities, e.what());
    }
}

void I3DHouseMag::createHouseNow(const Tessel::HouseSceneInfo& info, yake::graphics::IWorld& world, Nodes& nodes,
                                 Entities& entities)
{
    forget();
    try {
        house_ = std::make_unique<HOUSE3D::CHouse>(backend_);
        house_->load(info);
        registerHouse(world, nodes, entities);
        afterBuild(world);
    } catch (const Ogre::Exception& e) {
        failedBuild(world, nodes, entities, e.what());
    }
}

// Entities are destroyed before their nodes, then the same state as in forget is cleared. Because
// the engine meshes are removed while table_ still lists them, that clear comes after
// removeEngineMeshes.
void I3DHouseMag::failedBuild(yake::graphics::IWorld& world, Nodes& nodes, Entities& entities,
                              const std::string& reason)
{
    // An engine that cannot show the house (its materials' programs missing,
    // say) leaves the scene without one rather than half of one.
    logHouse("the house cannot be shown: " + reason);
    for (yake::graphics::IEntity* entity : entities)
        world.destroyEntity(entity);
    for (yake::graphics::ISceneNode* node : nodes)
        world.destroySceneNode(node);
    nodes.clear();
    entities.clear();
    removeEngineMeshes();
    reflectingFloors_.clear();
    renderReflectionOnlyWhenShown();
    roomParts_.clear();
    engine_.clear();
    engineParts_.clear();
    table_.clear();
    house_.reset();
}

// The index is stored before the push, so engine_[name] equals the part's position in
// engineParts_. A part without a table entry gets pickId -1 and is never shown or hidden by pick
// visibility. Each part starts as shown on a node without a parent.
void I3DHouseMag::makePart(yake::graphics::IWorld& world, const std::string& name, HOUSE3D::CMesh& mesh,
                           Nodes& nodes, Entities& entities)
{
    yake::graphics::ISceneNode* node = world.createSceneNode(name, nullptr);
    yake::graphics::IEntity* entity = node ? world.createEntity(name, mesh.hasLightMap()) : nullptr;
    if (!node || !entity) {
        // A mesh the engine cannot show stays out of the scene and the registry.
        logHouse("no engine part for " + name);
        if (node)
            world.destroySceneNode(node);
        return;
    }
    nodes.push_back(node);
    entities.push_back(entity);
    const auto* part = table_.find(name);
    engine_[name] = engineParts_.size();
    engineParts_.push_back({node, entity, part ? part->pickId : -1, true});
}

// Names without an engine part are collected first and forgotten afterwards, so table_.parts() is
// not changed while it is walked. Room parts are collected only after engine_ is complete.
void I3DHouseMag::registerHouse(yake::graphics::IWorld& world, Nodes& nodes, Entities& entities)
{
    table_.registerHouse(*house_, [&](const std::string& name, HOUSE3D::CMesh& mesh) {
        makePart(world, name, mesh, nodes, entities);
    });
    // Parts without an engine side are no parts of the scene.
    std::vector<std::string> missing;
    for (const auto& [name, part] : table_.parts())
        if (!engine_.count(name))
            missing.push_back(name);
    for (const std::string& name : missing)
        table_.forgetPart(name);
    collectRoomParts();
}

// One entry for each room in getRooms order. A floor or ceiling without an engine part gets -1,
// which the render listeners skip.
void I3DHouseMag::collectRoomParts()
{
    roomParts_.clear();
    if (!house_)
        return;
    for (const auto& [id, room] : house_->getRooms()) {
        auto floor = engine_.find(room->getFloor().getName());
        auto ceiling = engine_.find(room->getCeiling().getName());
        roomParts_.emplace_back(floor == engine_.end() ? -1L : long(floor->second),
                                ceiling == engine_.end() ? -1L : long(ceiling->second));
    }
}

// `shown` caches the last state, so a repeated request does not touch the node, and a part without
// a node is skipped.
void I3DHouseMag::show(EngineParts& part, bool visible)
{
    if (part.shown == visible || !part.node)
        return;
    part.node->setVisible(visible);
    part.shown = visible;
}

// The reflection is set up only while it is pending, so a failed setup is tried again on the next
// build. Floors get the reflection only when the switch says it is active.
void I3DHouseMag::afterBuild(yake::graphics::IWorld& world)
{
    if (reflectionPending)
        setUpReflection(world);
    if (reflection_.active())
        applyFloorRuleToAll(FloorReflectionRule::Attach);
}

bool I3DHouseMag::isHouseEntity(const yake::graphics::ISceneNode* node) const
{
    return node && table_.isHouseEntity(node->getName());
}

int I3DHouseMag::getCollisionShapeType(const yake::graphics::ISceneNode* node) const
{
    // A null node counts as a mesh shape.
    return node ? table_.getCollisionShapeType(node->getName()) : HOUSE3D::HousePartTable::kMeshShape;
}

// Nodes that are not house picks always pass through, and only house picks marked invisible are
// dropped.
void I3DHouseMag::filterVisiblePicks(const Nodes& in, Nodes& out) const
{
    for (yake::graphics::ISceneNode* node : in) {
        const PickInfo* pick = node ? table_.pickOf(node->getName()) : nullptr;
        if (!pick || pick->visible)
            out.push_back(node);
    }
}

// Only a floor, with the reflection active and set up, has its reflection rule decided again. That
// rule depends on whether the new texture is empty and whether the unit is blank now, meaning it
// does not hold the reflection texture. Without a material manager the unit counts as blank.
void I3DHouseMag::setPartTextureNow(const std::string& name, const std::string& texture)
{
    const auto* part = table_.find(name);
    if (!part)
        return;
    part->mesh->setTextureName(texture);
    const PickInfo* pick = table_.pickOf(name);
    if (pick && pick->kind == PickInfo::kFloor && reflection_.active() && !reflectionPending) {
        bool blank = true;
        if (Ogre::MaterialManager::getSingletonPtr()) {
            Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().getByName(name);
            Ogre::Technique* t = m ? m->getTechnique(0) : nullptr;
            Ogre::Pass* p = t ? t->getPass(0) : nullptr;
            Ogre::TextureUnitState* u = p ? p->getTextureUnitState(kReflectionUnit) : nullptr;
            blank = !u || u->getTextureName() != kReflectTexture;
        }
        applyFloorRule(HOUSE3D::ReflectionSwitch::forTextureChange(texture.empty(), blank), name);
    }
}

// All four changes and the coordinate rewrite run in one call in the engine context.
void I3DHouseMag::setPartTextureTransform(const std::string& name, float width, float height, float rotation,
                                          float u, float v)
{
    const auto* part = table_.find(name);
    if (!part)
        return;
    inEngine([&] {
        part->mesh->setTextureSize(width, height);
        part->mesh->setTextureRotation(rotation);
        part->mesh->setTextureOffset(u, v);
        part->mesh->updateTextureCoords();
    });
}

std::string I3DHouseMag::getPartTextureName(const std::string& name) const
{
    const auto* part = table_.find(name);
    return part ? part->mesh->getTextureName() : std::string();
}

// The outputs are left untouched when the part is unknown.
void I3DHouseMag::getPartTextureTransform(const std::string& name, float& width, float& height, float& rotation,
                                          float& u, float& v) const
{
    const auto* part = table_.find(name);
    if (!part)
        return;
    width = part->mesh->getTextureWidth();
    height = part->mesh->getTextureHeight();
    rotation = part->mesh->getTextureRotation();
    u = part->mesh->getTextureOffsetU();
    v = part->mesh->getTextureOffsetV();
}

// With a house, the cached name is refreshed from it. Without one, the last known name is
// returned, which is also the name each plan build gives its new house.
std::string I3DHouseMag::getHouseName()
{
    if (house_)
        houseName = house_->getName();
    return houseName;
}

// Records without a sub-mesh, unknown parts and parts without an entity are skipped. Each light
// map is set in the engine context.
void I3DHouseMag::onUpdateBaked(const std::vector<BakedPart>& parts)
{
    for (const BakedPart& baked : parts) {
        if (!baked.hasSubMeshRecord)
            continue;
        const auto* part = table_.find(baked.entityName);
        auto engine = engine_.find(baked.entityName);
        if (part && engine != engine_.end() && engineParts_[engine->second].entity)
            inEngine([&] { part->mesh->setLightMap(baked.lightMap); });
    }
}

// Reflection.

void I3DHouseMag::setUpReflection(yake::graphics::IWorld& world)
{
    // Without a scene, a main camera, a root or a render system this returns with the setup still
    // pending, so a later build tries again. The flag is cleared only after every step succeeds.
    // An exception leaves it pending and clears the three engine pointers.
    Ogre::SceneManager* scene = world.getEngineSceneManager();
    Ogre::Camera* main = mainCamera_ ? mainCamera_->getEngineCamera() : nullptr;
    if (!scene || !main || !Ogre::Root::getSingletonPtr() || !Ogre::Root::getSingleton().getRenderSystem())
        return; // nothing renders: there is nothing to reflect
    try {
        // The mirror plane is y = 0 with its normal pointing up (+Y).
        reflectionPlane_ = std::make_unique<Ogre::MovablePlane>(kReflectPlane);
        reflectionPlane_->normal = Ogre::Vector3::UNIT_Y;
        reflectionPlane_->d = 0;
        // A 1024x768 RGB render target in the default group, which every floor that reflects
        // shares.
        Ogre::TexturePtr texture = Ogre::TextureManager::getSingleton().createManual(
            kReflectTexture, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME, Ogre::TEX_TYPE_2D, 1024, 768,
            0, Ogre::PF_R8G8B8, Ogre::TU_RENDERTARGET);
        reflectionTarget_ = texture->getBuffer()->getRenderTarget();
        yake::graphics::ICamera* camera = world.createCamera();
        reflectionCamera_ = camera ? camera->getEngineCamera() : nullptr;
        reflectionView_ = camera;
        if (!reflectionCamera_) {
            reflectionTarget_ = nullptr;
            return;
        }
        // The reflection camera copies the main camera's clip distances, aspect ratio and vertical
        // field of view, so the projected texture lines up with the main view.
        reflectionCamera_->setNearClipDistance(main->getNearClipDistance());
        reflectionCamera_->setFarClipDistance(main->getFarClipDistance());
        reflectionCamera_->setAspectRatio(main->getAspectRatio());
        reflectionCamera_->setFOVy(main->getFOVy());
        Ogre::Viewport* viewport = reflectionTarget_->addViewport(reflectionCamera_, 0, 0, 0, 1, 1);
        viewport->setClearEveryFrame(true);
        viewport->setBackgroundColour(Ogre::ColourValue::Black);
        reflectionCamera_->enableReflection(reflectionPlane_.get());
        // Clipping at the mirror plane keeps anything below the floor out of the reflection.
        reflectionCamera_->enableCustomNearClipPlane(reflectionPlane_.get());
        followMainCamera();
        // As listener, this object gets the pre and post render calls that hide floors and show
        // ceilings while the reflection is drawn.
        reflectionTarget_->addListener(this);
        reflectionTarget_->setActive(reflection_.active());
        renderReflectionOnlyWhenShown();
        reflectionPending = false;
    } catch (const Ogre::Exception& e) {
        logHouse(std::string("no floor reflection: ") + e.what());
        reflectionTarget_ = nullptr;
        reflectionCamera_ = nullptr;
        reflectionView_ = nullptr;
    }
}

// Copies the main camera's position and orientation onto the reflection camera. The mirroring
// itself comes from enableReflection.
void I3DHouseMag::followMainCamera()
{
    if (reflectionView_ && mainCamera_) {
        reflectionView_->setOrientation(mainCamera_->getOrientation());
        reflectionView_->setPosition(mainCamera_->getPosition());
    }
}

// Attach needs a blank unit, a textured floor and a reflection camera. It sets the reflection
// texture at weight `factor`, with clamp addressing and projective texturing from the reflection
// camera. Retune only changes the weight of a floor that already reflects and is textured. Detach
// brings back the blank state that applyUnit builds: the neutral texture, wrap addressing and
// weight 0.
void I3DHouseMag::applyFloorRule(FloorReflectionRule rule, const std::string& floorName)
{
    if (rule == FloorReflectionRule::None || !Ogre::MaterialManager::getSingletonPtr())
        return;
    const auto* part = table_.find(floorName);
    if (!part)
        return;
    Ogre::MaterialPtr material = Ogre::MaterialManager::getSingleton().getByName(floorName);
    Ogre::Technique* technique = material ? material->getTechnique(0) : nullptr;
    Ogre::Pass* pass = technique ? technique->getPass(0) : nullptr;
    Ogre::TextureUnitState* unit = pass ? pass->getTextureUnitState(kReflectionUnit) : nullptr;
    if (!unit)
        return;
    // A unit not carrying the reflection texture is blank (it holds a white
    // texture at weight 0).
    const bool blank = unit->getTextureName() != kReflectTexture;
    const bool textured = !part->mesh->getTextureName().empty();
    const float factor = reflection_.factor();
    // With the manual blend, the result is weight × texture + (1 − weight) × current colour. For
    // example, factor 0.3 gives 30% reflection over 70% floor.
    auto blend = [&](float weight) {
        unit->setColourOperationEx(Ogre::LBX_BLEND_MANUAL, Ogre::LBS_TEXTURE, Ogre::LBS_CURRENT,
                                   Ogre::ColourValue::White, Ogre::ColourValue::White, weight);
    };
    try {
        switch (rule) {
        case FloorReflectionRule::Attach:
            if (!blank || !textured || !reflectionCamera_)
                return;
            unit->setTextureName(kReflectTexture, Ogre::TEX_TYPE_2D);
            blend(factor);
            unit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_CLAMP);
            unit->setProjectiveTexturing(true, reflectionCamera_);
            break;
        case FloorReflectionRule::Retune:
            if (!blank && textured)
                blend(factor);
            break;
        case FloorReflectionRule::Detach:
            if (blank)
                return;
            unit->setProjectiveTexturing(false);
            unit->setTextureName(kNeutralTexture, Ogre::TEX_TYPE_2D);
            unit->setTextureAddressingMode(Ogre::TextureUnitState::TAM_WRAP);
            blend(0.0f);
            break;
        case FloorReflectionRule::None:
            break;
        }
    } catch (const Ogre::Exception& e) {
        logHouse(std::string("floor reflection of ") + floorName + ": " + e.what());
    }
    // Membership in reflectingFloors_ follows the unit's final texture, even after an exception,
    // and auto-update follows from that set.
    if (unit->getTextureName() == kReflectTexture)
        reflectingFloors_.insert(floorName);
    else
        reflectingFloors_.erase(floorName);
    renderReflectionOnlyWhenShown();
}

void I3DHouseMag::renderReflectionOnlyWhenShown()
{
    // The target stays active as the switch says; a reflection that no floor
    // shows is just not drawn.
    if (reflectionTarget_)
        reflectionTarget_->setAutoUpdated(!reflectingFloors_.empty());
}

void I3DHouseMag::applyFloorRuleToAll(FloorReflectionRule rule)
{
    if (!house_)
        return;
    for (const auto& [id, room] : house_->getRooms())
        applyFloorRule(rule, room->getFloor().getName());
}

// Before setup or without a house only the switch state changes. On Detach the target is switched
// off before the floors change, then set to what the switch now says.
void I3DHouseMag::setReflectionFactorNow(float factor)
{
    const FloorReflectionRule rule = reflection_.setFactor(factor, !reflectionPending, hasHouse());
    if (reflectionPending || !hasHouse())
        return;
    if (rule == FloorReflectionRule::Detach && reflectionTarget_)
        reflectionTarget_->setActive(false);
    applyFloorRuleToAll(rule);
    if (reflectionTarget_)
        reflectionTarget_->setActive(reflection_.active());
}

// The camera follows even without a house. The first part's orientation turns every normal, so all
// parts are taken to share one orientation. The result is the number of parts the table hid.
int I3DHouseMag::updateVisibility(yake::graphics::ICamera* camera)
{
    followMainCamera();
    if (!camera || table_.empty() || engineParts_.empty())
        return 0;
    const Vec3 eye = toVec3(camera->getPosition());
    const yake::math::Quaternion q = engineParts_.front().node->getOrientation();
    const int hidden = table_.updateVisibility(eye, [&q](const Vec3& n) {
        return toVec3(q * yake::math::Vector3(n.x, n.y, n.z));
    });
    showAllParts();
    return hidden;
}

// Parts whose pickId is -1 or out of range keep their current visibility.
void I3DHouseMag::showAllParts()
{
    const auto& picks = table_.picks();
    for (EngineParts& engine : engineParts_)
        if (engine.pickId >= 0 && std::size_t(engine.pickId) < picks.size())
            show(engine, picks[std::size_t(engine.pickId)].visible);
}

// While the reflection is drawn, floors are hidden and ceilings shown, so the mirrored view sees
// the ceiling and not the floor it looks through.
void I3DHouseMag::preRenderTargetUpdate(const Ogre::RenderTargetEvent&)
{
    for (const auto& [floor, ceiling] : roomParts_) {
        if (floor >= 0)
            show(engineParts_[std::size_t(floor)], false);
        if (ceiling >= 0)
            show(engineParts_[std::size_t(ceiling)], true);
    }
}

// Floors are shown again in every case, while ceilings go back to their pick visibility.
void I3DHouseMag::postRenderTargetUpdate(const Ogre::RenderTargetEvent&)
{
    const auto& picks = table_.picks();
    for (const auto& [floor, ceiling] : roomParts_) {
        if (floor >= 0)
            show(engineParts_[std::size_t(floor)], true);
        if (ceiling < 0)
            continue;
        EngineParts& part = engineParts_[std::size_t(ceiling)];
        if (part.pickId >= 0 && std::size_t(part.pickId) < picks.size())
            show(part, picks[std::size_t(part.pickId)].visible);
    }
}

// Wall cutting.

bool I3DHouseMag::rayOnPickedPlane(float x, float y, Vec3& at, const char* failure) const
{
    const PickInfo* pick = table_.pickOf(pickedFace_);
    if (!pick || !mainCamera_)
        return false;
    const yake::math::Ray ray = mainCamera_->getCameraToViewportRay(x, y);
    const Vec3 o = toVec3(ray.origin), d = toVec3(ray.direction);
    const float dn = d.dot(pick->normal);
    if (dn == 0.0f) {
        win::messageBox(failure, "", win::MB_OK);
        return false;
    }
    const float t = (pick->point - o).dot(pick->normal) / dn;
    at = o + d * t;
    return true;
}

// Only visible exterior and interior walls in front of the eye (t > 0) are candidates. byDistance
// keeps the last name for equal distances. Every picked part must have a valid pickId.
void I3DHouseMag::beginWallCutNow(float x, float y)
{
    // A cut begun again before it was finished starts afresh.
    removeRubberBand();
    pickedFace_.clear();
    dragged_ = false;
    if (!mainCamera_)
        return;
    const yake::math::Ray ray = mainCamera_->getCameraToViewportRay(x, y);
    const Vec3 o = toVec3(ray.origin), d = toVec3(ray.direction);
    std::map<float, std::string> byDistance;
    std::vector<std::pair<float, std::string>> hits;
    for (const auto& [name, part] : table_.parts()) {
        const PickInfo& pick = table_.picks()[std::size_t(part.pickId)];
        if ((pick.kind != PickInfo::kExteriorWall && pick.kind != PickInfo::kInteriorWall) || !pick.visible)
            continue;
        const float dn = d.dot(pick.normal);
        if (dn == 0.0f)
            continue;
        const float t = (pick.point - o).dot(pick.normal) / dn;
        if (t > 0) {
            byDistance[t] = name;
            hits.emplace_back(t, name);
        }
    }
    if (byDistance.empty())
        return;
    // Units in one plane (collinear walls) meet the ray at the same distance:
    // the one whose part holds the point wins, else the later name.
    const float nearestT = byDistance.begin()->first;
    std::string nearest = byDistance.begin()->second;
    // The tolerance is relative beyond 1: nearestT = 250 gives 0.025. The first hit in the parts'
    // order whose mesh holds its point replaces the map's choice.
    const float tolerance = 1e-4f * std::max(1.0f, nearestT);
    for (const auto& [t, name] : hits) {
        if (std::fabs(t - nearestT) > tolerance)
            continue;
        std::vector<Vec3> point{o + d * t};
        if (table_.find(name)->mesh->containsPoints(point)) {
            nearest = name;
            break;
        }
    }
    // Only a wall face takes a panel; the edges of a wall cut nothing.
    if (!dynamic_cast<HOUSE3D::CWallMesh*>(table_.find(nearest)->mesh))
        return;
    pickedFace_ = nearest;
    rubberBandName_ = kRubberBand;
    rubberBand_ = nullptr;
    firstDrag_ = true;
    // The band material is drawn unlit in red, and without a depth check, so it shows over the
    // walls. wireMaterial_ marks it for removal in removeRubberBand.
    if (Ogre::MaterialManager::getSingletonPtr()) {
        try {
            Ogre::MaterialPtr wire = Ogre::MaterialManager::getSingleton().create(
                kRubberBand, Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME);
            Ogre::Pass* pass = wire->getTechnique(0)->getPass(0);
            pass->setLightingEnabled(false);
            pass->setDepthCheckEnabled(false);
            pass->createTextureUnitState()->setColourOperationEx(Ogre::LBX_SOURCE1, Ogre::LBS_MANUAL,
                                                                 Ogre::LBS_CURRENT, Ogre::ColourValue::Red,
                                                                 Ogre::ColourValue::White, 0);
            wireMaterial_ = true;
        } catch (const Ogre::Exception& e) {
            logHouse(std::string("rubber band material: ") + e.what());
        }
    }
    // A failed ray keeps the old corner1_, while the face stays picked.
    rayOnPickedPlane(x, y, corner1_, "I3DHouseMag line 2619");
}

void I3DHouseMag::dragWallCutNow(float x, float y)
{
    if (pickedFace_.empty())
        return;
    Vec3 at;
    if (!rayOnPickedPlane(x, y, at, "I3DHouseMag line 2639"))
        return;
    // The corner and the drag flag are set before the scene check, so cutWall still works without
    // an engine.
    corner2_ = at;
    dragged_ = true;
    Ogre::Camera* camera = mainCamera_ ? mainCamera_->getEngineCamera() : nullptr;
    Ogre::SceneManager* scene = camera ? camera->getSceneManager() : nullptr;
    const Vec3& a = corner1_;
    const Vec3& b = corner2_;
    // Makes a rectangle in the wall plane: it spans a to b across the wall, at heights a.y and
    // b.y. The indices 0,1,2,3,0 close the line strip.
    const Ogre::Vector3 points[4] = {{a.x, a.y, a.z}, {b.x, a.y, b.z}, {b.x, b.y, b.z}, {a.x, b.y, a.z}};
    if (!scene)
        return; // no engine: the corners alone make the cut
    try {
        // The first drag creates the object and opens section 0. Later drags only update that
        // section, and the band is attached once to a new child of the root node.
        if (firstDrag_) {
            firstDrag_ = false;
            rubberBand_ = scene->createManualObject(rubberBandName_);
            rubberBand_->setDynamic(true);
            rubberBand_->setRenderQueueGroup(99);
            rubberBand_->estimateVertexCount(4);
            rubberBand_->estimateIndexCount(5);
            rubberBand_->begin(rubberBandName_, Ogre::RenderOperation::OT_LINE_STRIP);
        } else if (rubberBand_) {
            rubberBand_->beginUpdate(0);
        } else {
            return;
        }
        for (const Ogre::Vector3& p : points)
            rubberBand_->position(p);
        for (Ogre::uint32 i : {0u, 1u, 2u, 3u, 0u})
            rubberBand_->index(i);
        rubberBand_->end();
        if (!rubberBand_->isAttached())
            scene->getRootSceneNode()->createChildSceneNode(rubberBandName_)->attachObject(rubberBand_);
    } catch (const Ogre::Exception& e) {
        logHouse(std::string("rubber band: ") + e.what());
    }
}

// The node is detached and destroyed before the object. The material is removed only when this
// object created it.
void I3DHouseMag::removeRubberBand()
{
    if (rubberBand_) {
        try {
            Ogre::SceneManager* scene = rubberBand_->_getManager();
            if (Ogre::SceneNode* node = rubberBand_->getParentSceneNode()) {
                node->detachObject(rubberBand_);
                scene->destroySceneNode(node);
            }
            scene->destroyManualObject(rubberBand_);
        } catch (const Ogre::Exception& e) {
            logHouse(std::string("removing the rubber band: ") + e.what());
        }
        rubberBand_ = nullptr;
    }
    if (wireMaterial_ && Ogre::MaterialManager::getSingletonPtr()) {
        Ogre::MaterialManager& materials = Ogre::MaterialManager::getSingleton();
        if (Ogre::ResourcePtr wire = materials.getResourceByName(kRubberBand)) {
            wire->unload();
            materials.remove(wire);
        }
    }
    wireMaterial_ = false;
}

// The drag flag is read and reset, and the band removed, before any check, so every call ends the
// cut. A panel needs a drag on a wall face and an opening that cutFace accepts.
void I3DHouseMag::cutWallNow(Nodes& nodes, Entities& entities, yake::graphics::IWorld& world)
{
    if (pickedFace_.empty())
        return;
    const bool dragged = dragged_;
    dragged_ = false;
    removeRubberBand();
    firstDrag_ = false;
    const auto* part = table_.find(pickedFace_);
    auto* face = part ? dynamic_cast<HOUSE3D::CWallMesh*>(part->mesh) : nullptr;
    if (!dragged || !face)
        return;
    const auto panel = HOUSE3D::WallCut::cutFace(face->getOpeningCorners(), face->getNormal(),
                                                 face->getOrientationMode() != 0, corner1_, corner2_);
    if (!panel)
        return;
    face->addBackgroundWall(panel->outline, panel->minCorner.x, panel->minCorner.y, panel->minCorner.z,
                            panel->maxCorner.x, panel->maxCorner.y, panel->maxCorner.z);
    table_.registerNewPanel(pickedFace_, [&](const std::string& name, HOUSE3D::CMesh& mesh) {
        makePart(world, name, mesh, nodes, entities);
    });
    // The new panel is taken as the last entry of the face's panels. Without an engine part it
    // leaves the table, and otherwise its node follows its pick visibility at once.
    const std::string panelName = face->getPanels().rbegin()->second->getName();
    auto engine = engine_.find(panelName);
    const PickInfo* pick = table_.pickOf(panelName);
    if (engine == engine_.end()) {
        table_.forgetPart(panelName);
    } else if (pick) {
        EngineParts& part = engineParts_[engine->second];
        part.node->setVisible(pick->visible);
        part.shown = pick->visible;
    }
}

// Every change to the house's meshes, materials and textures runs with the
// engine's GL context current.

void I3DHouseMag::inEngine(const std::function<void()>& work)
{
    if (world_)
        world_->runInEngineContext(work);
    else
        work();
}

void I3DHouseMag::releaseEngine()
{
    inEngine([this] { releaseEngineNow(); });
    // Cleared after the release, so the release itself still runs in the world's context.
    world_ = nullptr; // the world may go now
}

void I3DHouseMag::clearHouse()
{
    inEngine([this] { forget(); });
}

void I3DHouseMag::createHouseFromPlan(const PlanModel& plan, yake::graphics::IWorld& world, Nodes& nodes,
                                      Entities& entities)
{
    // world_ is set first, so the build itself runs in the engine context.
    world_ = &world;
    inEngine([&] { createHouseFromPlanNow(plan, world, nodes, entities); });
}

void I3DHouseMag::createHouse(const Tessel::HouseSceneInfo& info, yake::graphics::IWorld& world, Nodes& nodes,
                              Entities& entities)
{
    world_ = &world;
    inEngine([&] { createHouseNow(info, world, nodes, entities); });
}

void I3DHouseMag::setPartTexture(const std::string& name, const std::string& texture)
{
    inEngine([&] { setPartTextureNow(name, texture); });
}

bool I3DHouseMag::pictureRatio(const std::string& picture, const std::string& pictureFolder, float& ratio,
                               std::string& why)
{
    ratio = 0;
    if (!backend_) {
        why = "no engine for the picture " + picture;
        return false;
    }
    int width = 0, height = 0;
    bool read = false;
    inEngine([&] { read = backend_->pictureSize(picture, pictureFolder, width, height, why); });
    if (!read || width <= 0 || height <= 0)
        return false;
    // The ratio is height over width: 512x256 gives 0.5. A failure leaves the ratio at 0, with
    // `why` from the backend.
    ratio = static_cast<float>(height) / static_cast<float>(width);
    return true;
}

void I3DHouseMag::setReflectionFactor(float factor)
{
    inEngine([&] { setReflectionFactorNow(factor); });
}

// The first argument is ignored.
void I3DHouseMag::beginWallCut(const std::string&, float x, float y)
{
    inEngine([&] { beginWallCutNow(x, y); });
}

void I3DHouseMag::dragWallCut(float x, float y)
{
    inEngine([&] { dragWallCutNow(x, y); });
}

void I3DHouseMag::cutWall(Nodes& nodes, Entities& entities, yake::graphics::IWorld& world)
{
    inEngine([&] { cutWallNow(nodes, entities, world); });
}
