/*
 * Reads and writes the model description: an optional meshInfo element with name, mesh file and
 * nested materials and textures, an optional renderInfo element, and the key/value properties. The
 * set methods fill the fields and raise the matching flag, and writeBody emits only the elements
 * whose flag is set. readBody sets a flag only after its element has been read in full. The base
 * class's parse calls clear before readBody, so readBody can append materials without emptying
 * them first.
 */
#include "platform/tessel/SerializeMeshDesc.h"

#include "platform/tessel/XmlText.h"

namespace Tessel {

SerializeMeshDesc::SerializeMeshDesc(const std::string& path)
    : ParseResourceCollection(path)
{
    // clear sets the type to "MeshDesc", so a missing file parses as an empty model description.
    clear();
}

void SerializeMeshDesc::setMeshInfo(const std::string& name, const std::string& meshFile,
                                    const std::vector<MaterialStruct>& materials)
{
    // Replaces all materials at once, since no call here adds a single material.
    mHasMeshInfo = true;
    mName = name;
    mMeshFile = meshFile;
    mMaterials = materials;
}

bool SerializeMeshDesc::getMeshInfo(std::string& name, std::string& meshFile,
                                    std::vector<MaterialStruct>& materials) const
{
    // With no mesh info set, the outputs, materials included, are left untouched.
    if (!mHasMeshInfo)
        return false;
    name = mName;
    meshFile = mMeshFile;
    materials = mMaterials;
    return true;
}

void SerializeMeshDesc::setRenderPropInfo(const std::string& name, const std::string& renderDescFile)
{
    // Independent of the mesh info: either, both or neither may be set.
    mHasRenderInfo = true;
    mRenderName = name;
    mRenderFile = renderDescFile;
}

bool SerializeMeshDesc::getRenderPropInfo(std::string& name, std::string& renderDescFile) const
{
    if (!mHasRenderInfo)
        return false;
    name = mRenderName;
    renderDescFile = mRenderFile;
    return true;
}

void SerializeMeshDesc::setProperty(const std::string& key, const std::string& value)
{
    // A repeated key overwrites the earlier value.
    mProperties[key] = value;
}

bool SerializeMeshDesc::getProperties(PropertyMap& properties) const
{
    properties = mProperties;
    return true;
}

void SerializeMeshDesc::clear()
{
    ParseResourceCollection::clear();
    // Both flags drop together with their data, so a cleared object writes only the root and its
    // properties.
    mHasMeshInfo = false;
    mName.clear();
    mMeshFile.clear();
    mMaterials.clear();
    mHasRenderInfo = false;
    mRenderName.clear();
    mRenderFile.clear();
    mProperties.clear();
}

bool SerializeMeshDesc::readBody(const pugi::xml_node& root, std::string& error)
{
    pugi::xml_node info = root.child("meshInfo");
    if (info) {
        // The name and file attributes are required, while materials are optional.
        if (!XmlText::getString(info, "name", mName) || !XmlText::getString(info, "file", mMeshFile)) {
            error = "bad meshInfo";
            return false;
        }
        // Materials are appended in document order: two material elements holding one and three
        // textures give two entries whose texture lists have sizes 1 and 3.
        for (pugi::xml_node m : info.children("material")) {
            MaterialStruct material;
            if (!XmlText::getString(m, "name", material.name) || !XmlText::getString(m, "file", material.materialFile)) {
                error = "bad material";
                return false;
            }
            for (pugi::xml_node t : m.children("texture")) {
                MaterialStruct::TextureStruct texture;
                // Each texture needs both name and name2; one bad texture fails the whole read,
                // and parse then clears the materials already collected.
                if (!XmlText::getString(t, "name", texture.name) || !XmlText::getString(t, "name2", texture.name2)) {
                    error = "bad texture";
                    return false;
                }
                material.textures.push_back(texture);
            }
            mMaterials.push_back(material);
        }
        // The flag is set only after every material has been read, so a failure partway through
        // leaves it false.
        mHasMeshInfo = true;
    }
    pugi::xml_node render = root.child("renderInfo");
    if (render) {
        // renderInfo has the same name and file shape as meshInfo.
        if (!XmlText::getString(render, "name", mRenderName) || !XmlText::getString(render, "file", mRenderFile)) {
            error = "bad renderInfo";
            return false;
        }
        mHasRenderInfo = true;
    }
    // Properties are read from directly under the root, whichever info elements were present.
    if (!XmlText::readProperties(root, mProperties)) {
        error = "bad property";
        return false;
    }
    return true;
}

void SerializeMeshDesc::writeBody(pugi::xml_node& root) const
{
    if (mHasMeshInfo) {
        pugi::xml_node info = root.append_child("meshInfo");
        XmlText::setString(info, "name", mName);
        XmlText::setString(info, "file", mMeshFile);
        // Each material is written with its textures nested inside it, the shape readBody expects,
        // so they read back in the same order.
        for (const MaterialStruct& material : mMaterials) {
            pugi::xml_node m = info.append_child("material");
            XmlText::setString(m, "name", material.name);
            XmlText::setString(m, "file", material.materialFile);
            for (const MaterialStruct::TextureStruct& texture : material.textures) {
                pugi::xml_node t = m.append_child("texture");
                XmlText::setString(t, "name", texture.name);
                XmlText::setString(t, "name2", texture.name2);
            }
        }
    }
    // renderInfo is written only when set, independently of meshInfo.
    if (mHasRenderInfo) {
        pugi::xml_node render = root.append_child("renderInfo");
        XmlText::setString(render, "name", mRenderName);
        XmlText::setString(render, "file", mRenderFile);
    }
    XmlText::writeProperties(root, mProperties);
}

} // namespace Tessel
