/*
 * Opens and saves a scene as a pair of documents: a scene document with node records, and a
 * description with baked-entity records and properties. parseScene reads and bounds-checks both
 * documents before it touches the running scene. It then builds nodes and entities through the
 * parse callbacks, hands unplaceable nodes back unbuilt, and applies stored light maps to baked
 * sub-entities, matched by the index inside each material name. saveScene rereads the target
 * files, clears them, refills them from the save callbacks and appends the kept unplaced nodes
 * under their own bake ids. The current pair is replaced only after a complete open or save.
 */
#include "sceneio/Stagewell.h"

#include "sceneio/BakedMaterialName.h"
#include "sceneio/SceneLimits.h"

#include "platform/corelane/ISceneNode.h"
#include "platform/tessel/MaterialStruct.h"
#include "platform/tessel/SerializeMeshDesc.h"
#include "platform/tessel/SerializeScene.h"
#include "platform/tessel/SerializeSceneDesc.h"

#include <cmath>
#include <cstdio>
#include <sys/stat.h>

// Emits the Singleton members for Stagewell in this file, matching the extern template declaration
// at the end of the header.
template class Daz::Singleton<Daz::Stagewell>;

namespace Daz {
namespace {

// A node scaled by 0.001 (the importers' millimetre models) is stored at 1.
float storedScale(float x)
{
    // The tolerance is 1.1920929e-7, so 0.0010001 (off by 1e-7) is stored as 1, while 0.0011 (off
    // by 1e-4) is stored unchanged.
    return std::fabs(x - 0.001f) <= 1.1920929e-7f ? 1.0f : x;
}

// The file name of a path: documents name each other by it.
std::string fileNameOf(const std::string& path)
{
    // Only '/' separates folders. A path without one comes back whole, and "scenes/a.scn" gives
    // "a.scn".
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool isFile(const std::string& path)
{
    // S_ISREG makes a folder or other non-regular entry with the expected name count as absent.
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Where the description named by a scene document is: the name as the
// search folders resolve it, else beside the scene document.
std::string descriptionBeside(const std::string& scenePath, const std::string& descName)
{
    // A name containing a slash, or one the search folders resolve to a regular file, is used as
    // given. Only a bare name not found there is tried in the scene's folder: scene "/d/s.scn"
    // with "s.desc" gives "/d/s.desc" if that file exists, and otherwise "s.desc" unchanged.
    if (descName.find('/') != std::string::npos || isFile(Tessel::ParseResourceCollection::resolvePath(descName)))
        return descName;
    const std::size_t slash = scenePath.rfind('/');
    const std::string beside = slash == std::string::npos ? descName : scenePath.substr(0, slash + 1) + descName;
    return isFile(beside) ? beside : descName;
}

} // namespace

Stagewell::Stagewell() = default;

Stagewell::~Stagewell() = default;

void Stagewell::addParseSceneUtil(ParseSceneUtil* util)
{
    // Resetting with the pointer already held would delete the object still in use, so
    // reinstalling the same object does nothing.
    if (util != mParseUtil.get())
        mParseUtil.reset(util);
}

void Stagewell::addSaveSceneUtil(SaveSceneUtil* util)
{
    if (util != mSaveUtil.get())
        mSaveUtil.reset(util);
}

void Stagewell::addNameServiceUtil(NameServiceUtil* util)
{
    // The pointer is not owned, so the caller must keep the object alive. Null makes every
    // name-service forwarder return empty.
    mNameService = util;
}

bool Stagewell::fail(const std::string& reason)
{
    // Drops both documents, so a previously current scene is forgotten as well. It returns false
    // so callers can return its result directly.
    mScene.reset();
    mSceneDesc.reset();
    mLastError = reason;
    return false;
}

bool Stagewell::parseScene(const std::string& scenePath)
{
    // A failed open leaves no scene current, so a later save with empty paths
    // cannot write over the file that failed or pair it with another scene's
    // description.
    mLastError.clear();
    // The new documents stay in locals until every check below passes.
    auto scene = std::make_unique<Tessel::SerializeScene>(scenePath);
    if (!scene->parse())
        return fail("the scene document does not parse");
    std::string reference, descPath;
    if (!scene->getSceneDescInfo(reference, descPath))
        return fail("the scene document names no description");
    // The description is looked up relative to the path the parsed scene reports.
    auto desc = std::make_unique<Tessel::SerializeSceneDesc>(descriptionBeside(scene->getPath(), descPath));
    if (!desc->parse())
        return fail("the scene description does not parse");
    std::vector<Tessel::SceneNodeInfo> nodes;
    if (!scene->getSceneNodes(nodes))
        return fail("the scene document has no node list");
    // Bounded before anything is made: a scene beyond them would take every
    // client's time and memory.
    if (nodes.size() > kMaxModelsPerScene)
        return fail("the scene holds " + std::to_string(nodes.size()) + " models, more than "
                    + std::to_string(kMaxModelsPerScene));
    // Every node's entity count is checked before any node is made, so a refusal creates nothing.
    for (const auto& rec : nodes)
        if (rec.entities.size() > kMaxEntitiesPerNode)
            return fail("node " + rec.name + " carries " + std::to_string(rec.entities.size())
                        + " entities, more than " + std::to_string(kMaxEntitiesPerNode));
    std::vector<Tessel::BakeEntityDesc> bakeEntities;
    desc->getBakeEntitys(bakeEntities);
    // The index points into bakeEntities, which lives to the end of this function and so outlives
    // every lookup below.
    const BakeEntityIndex bakeIndex = indexBakeEntities(bakeEntities);
    // From here the open is committed: the pair becomes current even if single nodes or entities
    // fail to be made.
    mScene = std::move(scene);
    mSceneDesc = std::move(desc);

    for (const auto& rec : nodes) {
        const std::string unplaceable = unplaceableReason(rec);
        if (!unplaceable.empty()) {
            // Without parse callbacks an unplaceable node is simply dropped.
            if (mParseUtil) {
                UnplacedNode kept{rec, {}};
                for (const auto& entRec : rec.entities) {
                    const Tessel::BakeEntityDesc* baked = getBakeEntityDesc(bakeIndex, entRec.bakeId);
                    // Only entities marked baked that have a record of their bake id keep a
                    // record. An entity with bakeId 7 and no record 7 stays in the node record
                    // with nothing added.
                    if (entRec.baked && baked)
                        kept.baked.push_back(*baked);
                }
                mParseUtil->keepUnplacedNode(kept, unplaceable);
            }
            continue;
        }
        const yake::math::Vector3 position(rec.position.x, rec.position.y, rec.position.z);
        const yake::math::Quaternion orientation(rec.orientation.w, rec.orientation.x, rec.orientation.y,
                                                 rec.orientation.z);
        // A node the callbacks fail to make is skipped together with its entities, and the rest of
        // the scene still opens.
        yake::graphics::ISceneNode* node = createSceneNode(rec.name, position, orientation);
        if (!node)
            continue;
        // All axes are set from the single stored scale value.
        node->setScale(yake::math::Vector3(rec.scale));
        for (const auto& entRec : rec.entities) {
            yake::graphics::IEntity* entity = createEntity(entRec.meshName, entRec.baked);
            if (!entity)
                continue;
            if (mParseUtil)
                mParseUtil->attachEntity(node, entity);
            // Unbaked entities, and baked ones without a record, keep the materials the callbacks
            // gave them.
            if (!entRec.baked)
                continue;
            const Tessel::BakeEntityDesc* baked = getBakeEntityDesc(bakeIndex, entRec.bakeId);
            if (!baked)
                continue;
            const std::size_t subs = entity->getNumSubEntities();
            for (std::size_t i = 0; i < subs; ++i) {
                // A record named "a-b-2-wood" lights sub-entity 2. A record with no light-map
                // texture leaves its sub-entity alone.
                const Tessel::BakeEntityDesc::MaterialDesc* mat = getSubEntMatDesc(*baked, i);
                if (!mat || mat->lightMapTexture.empty())
                    continue;
                yake::graphics::LightMapMaterial material{mat->name, mat->materialFile, mat->textureNames};
                entity->setSubEntityLightMap(i, mat->lightMapTexCoordSet, mat->lightMapTexture, material);
            }
        }
    }

    Tessel::HouseSceneInfo house;
    // The house is built only when there are parse callbacks and the scene stores one.
    if (mParseUtil && mScene->getHouseSceneInfo(house))
        createHouse(house);
    return true;
}

bool Stagewell::saveScene(bool useGiven, const std::map<std::string, std::string>& properties,
                          std::string& scenePath, std::string& descPath)
{
    // This is a copy because with useGiven false the properties are replaced by those the target
    // description already stores.
    std::map<std::string, std::string> props = properties;
    std::string reference;
    // With an empty scenePath both paths and the reference come from the current scene. Given
    // paths are used as passed, and the reference falls back to descPath later.
    if (scenePath.empty()) {
        if (!mScene)
            return false;
        std::string currentRef, currentDesc;
        if (!mScene->getSceneDescInfo(currentRef, currentDesc))
            return false;
        scenePath = mScene->getPath();
        reference = currentRef;
        // The description's real path is preferred over the stored name, since descriptionBeside
        // may have found it in the scene's folder.
        descPath = mSceneDesc ? mSceneDesc->getPath() : currentDesc;
    }
    // One file cannot hold both documents: the second write would destroy the first.
    if (scenePath.empty() || descPath.empty() || scenePath == descPath)
        return false;

    auto scene = std::make_unique<Tessel::SerializeScene>(scenePath);
    auto desc = std::make_unique<Tessel::SerializeSceneDesc>(descPath);
    // Both targets must parse before anything is cleared or written.
    if (!scene->parse() || !desc->parse())
        return false;
    if (!useGiven) {
        props.clear();
        // Read before clear() below wipes them from the description.
        desc->getProperties(props);
    }
    scene->clear();
    desc->clear();

    // One counter numbers bake ids from 0 across every node of this save, one id per attached
    // entity.
    int counter = 0;
    // The cache lives for one save only, so mesh descriptions edited between saves are read again.
    mMeshDescCache.clear();
    const std::vector<UnplacedNode> unplaced = mSaveUtil ? mSaveUtil->getUnplacedNodes() : std::vector<UnplacedNode>();
    // The kept nodes' ids are reserved before live entities are numbered, so the two never
    // collide: with kept ids {0,1}, the first live entity gets 2.
    mKeptBakeIds.clear();
    for (const UnplacedNode& kept : unplaced)
        for (const auto& entity : kept.node.entities)
            mKeptBakeIds.insert(entity.bakeId);
    for (yake::graphics::ISceneNode* node : getAllSceneNodes()) {
        if (!node)
            continue;
        Tessel::SceneNodeInfo info;
        fillSceneNodeInfo(node, info, counter, *desc);
        scene->setSceneNode(info);
    }
    // A baked record shared by several kept nodes is added once, at the first appearance of its
    // id.
    std::set<int> describedKept;
    for (const UnplacedNode& kept : unplaced) {
        scene->setSceneNode(kept.node);
        for (const Tessel::BakeEntityDesc& baked : kept.baked)
            if (describedKept.insert(baked.id).second)
                desc->addBakeEntity(baked);
    }
    // Cleared after use so reserved ids and cached materials do not carry into a later save.
    mKeptBakeIds.clear();
    mMeshDescCache.clear();
    Tessel::HouseSceneInfo house;
    if (getHouse(house))
        scene->setHouseSceneInfo(house);
    for (const auto& kv : props)
        desc->addProperty(kv.first, kv.second);

    // With given paths there is no stored reference, so the description's own path stands in.
    if (reference.empty())
        reference = descPath;
    // Only file names are stored, so the documents find each other relative to their folder, as
    // descriptionBeside does on open.
    scene->setSceneDescInfo(fileNameOf(reference), fileNameOf(descPath));
    desc->addSceneInfo(fileNameOf(scenePath), fileNameOf(scenePath));

    // The description first: a scene file is never left pointing at a
    // description that failed to be written. Each write replaces its file
    // atomically, so a failure keeps the old file.
    const bool descExisted = isFile(desc->getPath());
    if (!desc->save())
        return false;
    if (!scene->save()) {
        // A description made for this save names a scene that was not written.
        if (!descExisted)
            std::remove(desc->getPath().c_str());
        return false;
    }
    // Only a completed save makes the written pair current. On failure the previous mScene and
    // mSceneDesc remain.
    mScene = std::move(scene);
    mSceneDesc = std::move(desc);
    return true;
}

bool Stagewell::getSceneProperties(std::map<std::string, std::string>& properties)
{
    if (!mSceneDesc)
        return false;
    // Reads the description held in memory, not the file on disk.
    return mSceneDesc->getProperties(properties);
}

std::string Stagewell::getMeshDesc(const std::string& name)
{
    return mNameService ? mNameService->getMeshDesc(name) : std::string();
}

std::string Stagewell::get2DFileDesc(const std::string& name)
{
    // Uses the same name-service lookup as a mesh description.
    return getMeshDesc(name);
}

std::string Stagewell::getBakedMeshFromMesh(const std::string& name)
{
    return mNameService ? mNameService->getBakedMeshFromMesh(name) : std::string();
}

std::string Stagewell::getMeshFromBakedMesh(const std::string& name)
{
    return mNameService ? mNameService->getMeshFromBakedMesh(name) : std::string();
}

yake::graphics::ISceneNode* Stagewell::createSceneNode(const std::string& name, const yake::math::Vector3& position,
                                                       const yake::math::Quaternion& orientation)
{
    // Null without parse callbacks; parseScene treats that like a failed creation and skips the
    // node.
    return mParseUtil ? mParseUtil->createSceneNode(name, position, orientation) : nullptr;
}

yake::graphics::IEntity* Stagewell::createEntity(const std::string& meshName, bool baked)
{
    // Null without parse callbacks, and parseScene then skips the entity.
    return mParseUtil ? mParseUtil->createEntity(meshName, baked) : nullptr;
}

void Stagewell::createHouse(const Tessel::HouseSceneInfo& house)
{
    if (mParseUtil)
        mParseUtil->createHouse(house);
}

std::vector<yake::graphics::ISceneNode*> Stagewell::getAllSceneNodes()
{
    // Without save callbacks no live nodes are written, only the kept unplaced ones.
    return mSaveUtil ? mSaveUtil->getAllSceneNodes() : std::vector<yake::graphics::ISceneNode*>();
}

bool Stagewell::getHouse(Tessel::HouseSceneInfo& house)
{
    // Without save callbacks no house is written.
    return mSaveUtil ? mSaveUtil->getHouse(house) : false;
}

void Stagewell::fillSceneNodeInfo(yake::graphics::ISceneNode* node, Tessel::SceneNodeInfo& info, int& counter,
                                  Tessel::SerializeSceneDesc& desc)
{
    const yake::math::Vector3 p = node->getPosition();
    const yake::math::Quaternion q = node->getOrientation();
    info.position.x = p.x;
    info.position.y = p.y;
    info.position.z = p.z;
    info.orientation.w = q.w;
    info.orientation.x = q.x;
    info.orientation.y = q.y;
    info.orientation.z = q.z;
    info.name = node->getName();
    // Only the x component is stored, as the uniform scale, and a millimetre scale becomes 1.
    info.scale = storedScale(node->getScale().x);
    for (yake::graphics::IEntity* entity : node->getAttachedEntities()) {
        if (!entity)
            continue;
        // The counter carries over between nodes, so ids are unique within the save. If ids 2 and
        // 3 are reserved and counter is 2, this entity gets 4.
        while (mKeptBakeIds.count(counter))
            ++counter;
        Tessel::SceneNodeInfo::EntityInfo e;
        e.entityName = entity->getName();
        e.meshName = entity->getMeshName();
        e.baked = entity->isBaked();
        e.bakeId = counter;
        info.entities.push_back(e);
        // Every entity uses up an id, but only baked ones get a description record.
        if (e.baked)
            fillMeshInfoToSceneDesc(desc, entity, counter);
        ++counter;
    }
}

void Stagewell::fillMeshInfoToSceneDesc(Tessel::SerializeSceneDesc& desc, yake::graphics::IEntity* entity, int id)
{
    Tessel::BakeEntityDesc rec;
    rec.entityName = entity->getName();
    rec.meshName = entity->getMeshName();
    rec.bakedMeshName = rec.meshName;
    // The source mesh comes from the name service. It is empty without one, and then no mesh
    // description is found.
    rec.sourceMeshName = getMeshFromBakedMesh(rec.meshName);
    rec.id = id;

    const std::string meshDescFile = getMeshDesc(rec.sourceMeshName);
    std::vector<Tessel::MaterialStruct> materials;
    // A missing or unreadable mesh description leaves the record without materials.
    if (!meshDescFile.empty() && meshMaterials(meshDescFile, materials)) {
        for (const auto& material : materials) {
            Tessel::BakeEntityDesc::MaterialDesc m;
            // m.name receives the sub-entity's full baked material name, from which parseScene
            // later reads the sub-entity index.
            const yake::graphics::LightMapInfo lightMap = getLightMap(entity, material.name, m.name);
            m.materialFile = material.materialFile;
            for (const auto& t : material.textures)
                m.textureNames.push_back(t.name);
            if (!lightMap.textureName.empty()) {
                m.lightMapTexture = lightMap.textureName;
                m.lightMapTexture2 = lightMap.textureName;
                m.lightMapTexCoordSet = lightMap.texCoordSet;
            }
            rec.materials.push_back(m);
        }
    }
    // Described in any case, without materials when the mesh has no description.
    desc.addBakeEntity(rec);
}

bool Stagewell::meshMaterials(const std::string& file, std::vector<Tessel::MaterialStruct>& materials)
{
    // Failed reads are cached too, so 500 copies of one model parse its description once per save,
    // broken or not.
    auto it = mMeshDescCache.find(file);
    if (it == mMeshDescCache.end()) {
        Tessel::SerializeMeshDesc meshDesc(file);
        std::string name, meshFile;
        std::vector<Tessel::MaterialStruct> read;
        const bool ok = meshDesc.parse() && meshDesc.getMeshInfo(name, meshFile, read);
        it = mMeshDescCache.emplace(file, std::make_pair(ok, std::move(read))).first;
    }
    // Copies the materials out; the cache keeps its own.
    materials = it->second.second;
    return it->second.first;
}

yake::graphics::LightMapInfo Stagewell::getLightMap(yake::graphics::IEntity* entity, const std::string& material,
                                                    std::string& subMaterial)
{
    subMaterial.clear();
    const std::size_t subs = entity->getNumSubEntities();
    for (std::size_t i = 0; i < subs; ++i) {
        subMaterial = entity->getSubEntityMaterialName(i);
        // Compares what follows the third dash, so sub-material "a-b-1-wood" matches material
        // "wood".
        if (BakedMaterialName::sourceMaterial(subMaterial) == material)
            return entity->getSubEntityLightMap(i);
    }
    return yake::graphics::LightMapInfo();
}

const Tessel::BakeEntityDesc::MaterialDesc* Stagewell::getSubEntMatDesc(const Tessel::BakeEntityDesc& desc,
                                                                        std::size_t index)
{
    for (const auto& m : desc.materials) {
        // The index is read from the third field. A name whose field has no number, such as
        // "a-b-x-wood", reads as 0 and so matches sub-entity 0.
        const int i = BakedMaterialName::subEntityIndex(m.name);
        if (i >= 0 && static_cast<std::size_t>(i) == index)
            return &m;
    }
    return nullptr;
}

Stagewell::BakeEntityIndex Stagewell::indexBakeEntities(const std::vector<Tessel::BakeEntityDesc>& list)
{
    BakeEntityIndex index;
    // The stored pointers refer into list, which must outlive the index.
    index.reserve(list.size());
    for (const auto& b : list)
        index.emplace(b.id, &b); // keeps the first of an id
    return index;
}

const Tessel::BakeEntityDesc* Stagewell::getBakeEntityDesc(const BakeEntityIndex& index, int id)
{
    const auto it = index.find(id);
    return it == index.end() ? nullptr : it->second;
}

} // namespace Daz
