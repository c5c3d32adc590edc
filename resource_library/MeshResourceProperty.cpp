/*
 * Reads a model description from the collection's first mesh record: its keys, its render
 * description file and its files; without a mesh record it has no keys and no files.
 */
#include "resource_library/MeshResourceProperty.h"

const Tessel::PropertyMap* MeshResourceProperty::keys() const
{
    const auto& list = collection().meshList;
    return list.empty() ? nullptr : &list[0].properties;
}

std::string MeshResourceProperty::getRenderDescFile() const
{
    const auto& list = collection().meshList;
    return list.empty() ? std::string() : list[0].renderDescFile;
}

// The mesh, its render description, each material script followed by its
// textures, then the thumbnail.
void MeshResourceProperty::listFiles(std::vector<std::pair<std::string, std::string>>& files) const
{
    const auto& list = collection().meshList;
    if (list.empty())
        return;
    const Tessel::MeshProperty& mesh = list[0];
    files.emplace_back(mesh.file, "mesh");
    files.emplace_back(mesh.renderDescFile, "resourcexml");
    for (const auto& m : mesh.materials) {
        files.emplace_back(m.file, "script");
        for (const auto& t : m.textures)
            files.emplace_back(t.file, "texture");
    }
    // The thumbnail is listed only when key "pic" exists; a texture shared by two scripts is
    // listed twice and getFiles keeps the first.
    bool present = false;
    const std::string thumb = key("pic", &present);
    if (present)
        files.emplace_back(thumb, "smallpic");
}
