/*
 * Converts a scene description between its member form and XML: an optional sceneInfo with a name
 * and a path, a property list, and bake entities, each holding materials with their texture names.
 * addSceneInfo replaces the single scene info, while addBakeEntity appends. readBody fills the
 * members section by section and stops at the first malformed element with an error naming its
 * kind. writeBody writes the sections in the same order.
 */
#include "platform/tessel/SerializeSceneDesc.h"

#include "platform/tessel/XmlText.h"

namespace Tessel {

SerializeSceneDesc::SerializeSceneDesc(const std::string& path)
    : ParseResourceCollection(path)
{
    // Starts with no scene info and with empty property and bake-entity lists.
    clear();
}

void SerializeSceneDesc::addSceneInfo(const std::string& name, const std::string& scenePath)
{
    // Replaces any earlier name and path rather than adding a second entry.
    mHasSceneInfo = true;
    mSceneName = name;
    mScenePath = scenePath;
}

bool SerializeSceneDesc::getSceneInfo(std::string& name, std::string& scenePath) const
{
    if (!mHasSceneInfo)
        return false;
    name = mSceneName;
    scenePath = mScenePath;
    return true;
}

void SerializeSceneDesc::addProperty(const std::string& key, const std::string& value)
{
    mProperties[key] = value;
}

// Always succeeds and copies the whole map, which may be empty.
bool SerializeSceneDesc::getProperties(PropertyMap& properties) const
{
    properties = mProperties;
    return true;
}

void SerializeSceneDesc::addBakeEntity(const BakeEntityDesc& entity)
{
    mBakeEntities.push_back(entity);
}

// Always succeeds and copies the list in the order the entities were added or read.
bool SerializeSceneDesc::getBakeEntitys(std::vector<BakeEntityDesc>& entities) const
{
    entities = mBakeEntities;
    return true;
}

void SerializeSceneDesc::clear()
{
    ParseResourceCollection::clear();
    mHasSceneInfo = false;
    mSceneName.clear();
    mScenePath.clear();
    mProperties.clear();
    mBakeEntities.clear();
}

// Reads sceneInfo, then the property list, then each bakeEntity with its materials and their
// textures; an error names the kind of element that failed, not its position.
bool SerializeSceneDesc::readBody(const pugi::xml_node& root, std::string& error)
{
    pugi::xml_node info = root.child("sceneInfo");
    if (info) {
        if (!XmlText::getString(info, "name", mSceneName) || !XmlText::getString(info, "path", mScenePath)) {
            error = "bad sceneInfo";
            return false;
        }
        mHasSceneInfo = true;
    }
    // readProperties replaces mProperties with what the properties element holds, and a missing
    // element leaves the map empty.
    if (!XmlText::readProperties(root, mProperties)) {
        error = "bad property";
        return false;
    }
    // A missing bakeEntities element yields no entities; read entities are appended to any already
    // held.
    for (pugi::xml_node e : root.child("bakeEntities").children("bakeEntity")) {
        BakeEntityDesc entity;
        if (!XmlText::getString(e, "entity", entity.entityName) || !XmlText::getString(e, "mesh", entity.meshName)
            || !XmlText::getString(e, "bakedMesh", entity.bakedMeshName)
            || !XmlText::getString(e, "sourceMesh", entity.sourceMeshName) || !XmlText::getInt(e, "id", entity.id)) {
            error = "bad bakeEntity";
            return false;
        }
        // Each material is built locally and added to its entity only once complete, and the
        // entity is added to the list only after all its materials have been read.
        for (pugi::xml_node m : e.children("material")) {
            BakeEntityDesc::MaterialDesc material;
            if (!XmlText::getString(m, "name", material.name) || !XmlText::getString(m, "file", material.materialFile)
                || !XmlText::getString(m, "lightMap", material.lightMapTexture)
                || !XmlText::getString(m, "lightMap2", material.lightMapTexture2)
                || !XmlText::getInt(m, "texCoordSet", material.lightMapTexCoordSet)) {
                error = "bad bakeEntity material";
                return false;
            }
            for (pugi::xml_node t : m.children("texture")) {
                std::string name;
                if (!XmlText::getString(t, "name", name)) {
                    error = "bad bakeEntity texture";
                    return false;
                }
                material.textureNames.push_back(name);
            }
            entity.materials.push_back(material);
        }
        mBakeEntities.push_back(entity);
    }
    return true;
}

void SerializeSceneDesc::writeBody(pugi::xml_node& root) const
{
    // sceneInfo is written only when set, while the properties and bakeEntities elements are
    // always written, even when empty.
    if (mHasSceneInfo) {
        pugi::xml_node info = root.append_child("sceneInfo");
        XmlText::setString(info, "name", mSceneName);
        XmlText::setString(info, "path", mScenePath);
    }
    XmlText::writeProperties(root, mProperties);
    pugi::xml_node list = root.append_child("bakeEntities");
    for (const BakeEntityDesc& entity : mBakeEntities) {
        pugi::xml_node e = list.append_child("bakeEntity");
        XmlText::setString(e, "entity", entity.entityName);
        XmlText::setString(e, "mesh", entity.meshName);
        XmlText::setString(e, "bakedMesh", entity.bakedMeshName);
        XmlText::setString(e, "sourceMesh", entity.sourceMeshName);
        XmlText::setInt(e, "id", entity.id);
        for (const BakeEntityDesc::MaterialDesc& material : entity.materials) {
            pugi::xml_node m = e.append_child("material");
            XmlText::setString(m, "name", material.name);
            XmlText::setString(m, "file", material.materialFile);
            XmlText::setString(m, "lightMap", material.lightMapTexture);
            XmlText::setString(m, "lightMap2", material.lightMapTexture2);
            XmlText::setInt(m, "texCoordSet", material.lightMapTexCoordSet);
            for (const std::string& name : material.textureNames) {
                pugi::xml_node t = m.append_child("texture");
                XmlText::setString(t, "name", name);
            }
        }
    }
}

} // namespace Tessel
