/*
 * Fills a ResourceDescription from a description document: loadResourceCollection resolves the
 * file with findDescriptionFile, probes its type and hands it to the loader for that type.
 * Picture, mesh and plan descriptions add one record each. A scene, reached directly or through
 * its scene description, adds a mesh record for each entity, using the lookup to find each model's
 * own description, plus baked mesh records and the house plan. The scene description's baked
 * entities must be loaded before the scene nodes are walked, since the baked records are built
 * from them.
 */
#include "resource_library/ResourceDescription.h"

#include "platform/tessel/ParseResourceCollection.h"
#include "platform/tessel/Serialize2DFileDesc.h"
#include "platform/tessel/SerializeMeshDesc.h"
#include "platform/tessel/SerializePicDesc.h"
#include "platform/tessel/SerializeScene.h"
#include "platform/tessel/SerializeSceneDesc.h"
#include "resource_library/LibraryFolders.h"

#include <sys/stat.h>

namespace {

bool isFile(const std::string& path)
{
    struct stat st;
    // An empty path is refused before stat; only regular files count.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void addMeshRecord(Tessel::ResourceCollection& c, const Tessel::SerializeMeshDesc& doc)
{
    Tessel::MeshProperty mesh;
    std::vector<Tessel::MaterialStruct> materials;
    // A mesh whose info cannot be read adds nothing.
    if (!doc.getMeshInfo(mesh.name, mesh.file, materials))
        return;
    for (const auto& m : materials) {
        Tessel::MaterialProperty material;
        material.name = m.name;
        material.file = m.materialFile;
        for (const auto& t : m.textures)
            material.textures.add(Tessel::TextureProperty{t.name, t.name, {}});
        mesh.materials.add(material);
    }
    doc.getProperties(mesh.properties);
    doc.getRenderPropInfo(mesh.renderName, mesh.renderDescFile);
    c.meshList.add(mesh);
}

void loadPicDescription(ResourceDescription& d, const std::string& path)
{
    Tessel::SerializePicDesc doc(path);
    if (!doc.parse())
        return;
    Tessel::PicProperty pic;
    if (doc.getPicInfo(pic.name, pic.file)) {
        doc.getPicProperties(pic.properties);
        d.collection.picList.add(pic);
    }
}

void loadMeshDescription(ResourceDescription& d, const std::string& path)
{
    Tessel::SerializeMeshDesc doc(path);
    if (doc.parse())
        addMeshRecord(d.collection, doc);
}

void loadPlanDescription(ResourceDescription& d, const std::string& path)
{
    Tessel::Serialize2DFileDesc doc(path);
    if (!doc.parse())
        return;
    Tessel::PFileProperty plan;
    if (doc.getFileInfo(plan.name, plan.file)) {
        doc.getProperties(plan.properties);
        d.collection.pFileList.add(plan);
    }
}

// The mesh record of a baked entity: names and materials from the scene's
// baked-entity record, keys and render description from the model's own
// description.
void loadBakedMeshRecord(ResourceDescription& d, const Tessel::SceneNodeInfo::EntityInfo& entity,
                         const DescFileLookup& lookup)
{
    // A mesh name already recorded is not added again, so entities that share a mesh give one
    // record.
    if (d.collection.meshList.find(entity.meshName))
        return;
    const Tessel::BakeEntityDesc* bake = nullptr;
    // The loop does not stop at a match, so with duplicate ids the last one is used.
    for (const auto& b : d.bakeEntities)
        if (b.id == entity.bakeId)
            bake = &b;
    if (!bake)
        return;
    Tessel::MeshProperty mesh;
    mesh.name = entity.meshName;
    mesh.file = bake->bakedMeshName;
    for (const auto& m : bake->materials) {
        Tessel::MaterialProperty material;
        material.name = m.name;
        material.file = m.materialFile;
        for (const auto& t : m.textureNames)
            material.textures.add(Tessel::TextureProperty{t, t, {}});
        // The light map is added as one more texture after the material's own textures.
        if (!m.lightMapTexture.empty())
            material.textures.add(Tessel::TextureProperty{m.lightMapTexture, m.lightMapTexture, {}});
        mesh.materials.add(material);
    }
    // Without a lookup, or when the source model has no description, the record keeps no keys or
    // render description.
    const std::string own = lookup ? lookup(bake->sourceMeshName) : std::string();
    if (!own.empty()) {
        Tessel::SerializeMeshDesc doc(findDescriptionFile(own));
        if (doc.parse()) {
            doc.getProperties(mesh.properties);
            doc.getRenderPropInfo(mesh.renderName, mesh.renderDescFile);
        }
    }
    d.collection.meshList.add(mesh);
    // Marks the record as one built from a baked entity.
    d.bakedMeshRecords.insert(mesh.name);
}

void loadHousePlanRecord(ResourceDescription& d, const Tessel::HouseSceneInfo& house, const DescFileLookup& lookup)
{
    Tessel::ResourceCollection& c = d.collection;
    // The plan record is named by its file and added only once.
    if (!house.planFile.empty() && !c.pFileList.find(house.planFile)) {
        Tessel::PFileProperty plan;
        plan.name = house.planFile;
        plan.file = house.planFile;
        const std::string own = lookup ? lookup(house.planFile) : std::string();
        if (!own.empty()) {
            Tessel::Serialize2DFileDesc doc(findDescriptionFile(own));
            if (doc.parse())
                doc.getProperties(plan.properties);
        }
        c.pFileList.add(plan);
    }
    c.house.planName = house.planName;
    c.house.planFile = house.planFile;
    // Render data is replaced, not appended, so loading a second house leaves only its sub-meshes.
    c.house.clearRenderData();
    for (const auto& r : house.subMeshes)
        c.house.addRenderData(r);
}

void loadScene(ResourceDescription& d, Tessel::SerializeScene& scene, const std::string& sceneName,
               const DescFileLookup& lookup)
{
    std::string reference, descPath;
    if (scene.getSceneDescInfo(reference, descPath)) {
        Tessel::SerializeSceneDesc desc(findDescriptionFile(descPath));
        if (desc.parse()) {
            // The scene description's keys replace any that are already in the collection.
            d.collection.properties.clear();
            desc.getProperties(d.collection.properties);
            desc.getBakeEntitys(d.bakeEntities);
        }
    }
    std::vector<Tessel::SceneNodeInfo> nodes;
    scene.getSceneNodes(nodes);
    for (const auto& node : nodes) {
        for (const auto& entity : node.entities) {
            if (entity.baked) {
                loadBakedMeshRecord(d, entity, lookup);
                continue;
            }
            // An entity whose model has no description found through the lookup adds no record.
            const std::string own = lookup ? lookup(entity.meshName) : std::string();
            if (own.empty())
                continue;
            Tessel::SerializeMeshDesc doc(findDescriptionFile(own));
            if (doc.parse())
                addMeshRecord(d.collection, doc);
        }
    }
    // sceneFile is the name as the caller gave it, not the resolved path.
    d.collection.sceneFile = sceneName;
    Tessel::HouseSceneInfo house;
    if (scene.getHouseSceneInfo(house))
        loadHousePlanRecord(d, house, lookup);
}

void loadSceneDescription(ResourceDescription& d, const std::string& path, const DescFileLookup& lookup)
{
    Tessel::SerializeSceneDesc desc(path);
    std::string name, scenePath;
    // Both the parse and the scene info must succeed; otherwise the description stays unchanged.
    if (!desc.parse() || !desc.getSceneInfo(name, scenePath))
        return;
    Tessel::SerializeScene scene(findDescriptionFile(scenePath));
    if (scene.parse())
        loadScene(d, scene, scenePath, lookup);
}

}  // namespace

std::string findDescriptionFile(const std::string& name)
{
    // A name that already names a file, and the empty name, are returned as they are.
    if (name.empty() || isFile(name))
        return name;
    // Only a bare name is tried in the folders, in this order; for "a.xml", the first of the three
    // folder paths where it exists wins.
    if (name.find('/') == std::string::npos) {
        for (const char* type : {"resourcexml", "scene", "renderdesc"}) {
            const std::string candidate = LibraryFolders::folder(type) + name;
            if (isFile(candidate))
                return candidate;
        }
    }
    // A name still not found goes to the Tessel resolver, and its result is returned.
    return Tessel::ParseResourceCollection::resolvePath(name);
}

std::shared_ptr<ResourceDescription> newResourceCollection()
{
    return std::make_shared<ResourceDescription>();
}

std::string loadResourceCollection(ResourceDescription& d, const std::string& descFile, const DescFileLookup& lookup)
{
    const std::string path = findDescriptionFile(descFile);
    Tessel::ParseResourceCollection probe(path);
    std::string type;
    // An unreadable file, or one without a type, yields "".
    if (!probe.parse() || !probe.getType(type))
        return std::string();
    // Any other type is returned with nothing loaded.
    if (type == "PicDesc")
        loadPicDescription(d, path);
    else if (type == "MeshDesc")
        loadMeshDescription(d, path);
    else if (type == "2DFileDesc")
        loadPlanDescription(d, path);
    else if (type == "SceneDesc")
        loadSceneDescription(d, path, lookup);
    else if (type == "Scene") {
        Tessel::SerializeScene scene(path);
        if (scene.parse())
            loadScene(d, scene, descFile, lookup);
    }
    return type;
}
