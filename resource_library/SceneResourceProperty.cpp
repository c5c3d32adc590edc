#include "resource_library/SceneResourceProperty.h"

const Tessel::PropertyMap* SceneResourceProperty::keys() const
{
    return &collection().properties;
}

// The scene document and thumbnail; the files of each baked entity; the light
// maps of the scene's baked-entity records; the house plan; last the models
// the scene places, by their mesh names (each a resource of its own).
void SceneResourceProperty::listFiles(std::vector<std::pair<std::string, std::string>>& files) const
{
    const Tessel::ResourceCollection& c = collection();
    files.emplace_back(c.sceneFile, "scene");
    bool present = false;
    const std::string thumb = key("pic", &present);
    if (present)
        files.emplace_back(thumb, "smallpic");
    std::vector<std::string> placed;
    for (const auto& mesh : c.meshList) {
        placed.push_back(mesh.name);
        if (!description_->bakedMeshRecords.count(mesh.name))
            continue;
        files.emplace_back(mesh.file, "mesh");
        files.emplace_back(mesh.renderDescFile, "renderdesc");
        auto pic = mesh.properties.find("pic");
        if (pic != mesh.properties.end())
            files.emplace_back(pic->second, "smallpic");
        for (const auto& m : mesh.materials) {
            files.emplace_back(m.file, "script");
            for (const auto& t : m.textures)
                files.emplace_back(t.file, "texture");
        }
    }
    for (const auto& bake : description_->bakeEntities)
        for (const auto& m : bake.materials)
            files.emplace_back(m.lightMapTexture, "texture");
    files.emplace_back(c.house.planFile, "2dfile");
    for (const auto& name : placed)
        files.emplace_back(name, "mesh");
}
