#include "resource_library/LibraryAdd.h"

#include "folders/folderMag.h"
#include "platform/corelane/logger.h"
#include "platform/tessel/Serialize2DFileDesc.h"
#include "platform/win/AtomicFile.h"
#include "resource_library/ResourceMag.h"
#include "resource_library/add/AddTransaction.h"

#include <filesystem>
#include <system_error>

namespace LibraryAdd {

namespace {

void logLibrary(const std::string& text)
{
    yake::logging::logger::instance().log(yake::logging::level_error, "Library", text);
}

// Clears what killed adds left, starts this add's record and hands out the
// fresh name of its document in the folder `type` (its description goes
// beside it in "resourcexml"), noted as the add's resource with `ext`; ""
// (logged) when any of it fails.
std::string begin(ResourceMag& library, AddTransaction& t, const std::string& type, const std::string& ext)
{
    folderMag& folders = folderMag::Instance();
    const std::string descFolder = folders.getFolder("resourcexml");
    const std::string folder = folders.getFolder(type);
    if (descFolder.empty() || folder.empty()) {
        logLibrary("the folder table lacks resourcexml or " + type);
        return {};
    }
    LibraryWrite::clearDebris(library, descFolder, logLibrary);
    std::string error;
    if (!t.open(descFolder, error)) {
        logLibrary(error);
        return {};
    }
    const std::string unique = t.fresh({folder, descFolder}, ext);
    if (unique.empty() || !t.resource(unique + ext)) {
        logLibrary("the add's record cannot be written");
        return {};
    }
    LibraryWrite::step("recorded");
    return unique;
}

// The thumbnail in the folder "smallPic" under a fresh name (temporary, then
// renamed); the name, or empty when there is none.
std::string writeThumbnail(AddTransaction& t, const std::string& picturePath, const ThumbnailMaker& thumbnail)
{
    if (picturePath.empty() || !thumbnail)
        return {};
    const std::vector<char> jpeg = thumbnail(picturePath);
    if (jpeg.empty()) {
        logLibrary("no thumbnail from " + picturePath);
        return {};
    }
    const std::string folder = folderMag::Instance().getFolder("smallPic");
    if (folder.empty())
        return {};
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string unique = t.fresh({folder}, ".jpeg");
    if (unique.empty())
        return {};
    const std::string path = folder + unique + ".jpeg";
    std::string why;
    if (!win::writeFileAtomically(path, std::string(jpeg.begin(), jpeg.end()), why)) {
        logLibrary("thumbnail " + path + " not written: " + why);
        return {};
    }
    return unique + ".jpeg";
}

// Registers the new resource with every other file of it as made here (one
// save) and files it; when the registry does not take it, the add rolls back.
bool registerAndFile(ResourceMag& library, AddTransaction& t, const std::string& name, const std::string& descFile)
{
    ResourceRegistry& registry = library.registry();
    registry.beginBatch();
    t.registered(name);
    bool ok = registry.registerLocal(descFile, name) && registry.getResourceProperty(name) != nullptr;
    if (ok)
        for (const auto& entry : library.getResourceFileList(name))
            if (entry.name != name && entry.name != descFile && registry.addLocalName(entry.name, false))
                t.registered(entry.name);
    if (!registry.endBatch() || !ok) {
        logLibrary("resource " + name + " not registered: " + registry.lastError());
        return false;
    }
    LibraryWrite::step("registered");
    t.commit();
    // The document is saved and known by name whether or not the folder tree
    // (which a library may lack) takes it; the panel lists only what it takes.
    if (!library.addResource(name))
        logLibrary("resource " + name + " not filed in the folder tree");
    LibraryWrite::step("filed");
    return true;
}

} // namespace

bool addHousePlanResource(ResourceMag& library, const std::string& picturePath, const std::string& caption,
                          const PlanWriter& writePlan, const ThumbnailMaker& thumbnail, std::string& name)
{
    AddTransaction t(library);
    const std::string unique = writePlan ? begin(library, t, "2dfile", ".2dhouse") : std::string();
    if (unique.empty())
        return false;
    const std::string planFolder = folderMag::Instance().getFolder("2dfile");
    const std::string planName = unique + ".2dhouse";
    const std::string descName = unique + "_desc.xml";
    if (!writePlan(planFolder + planName)) {
        logLibrary("plan " + planFolder + planName + " not written");
        return false;
    }
    LibraryWrite::step("written");
    const std::string picture = writeThumbnail(t, picturePath, thumbnail);
    LibraryWrite::step("thumbnail");
    Tessel::Serialize2DFileDesc desc(folderMag::Instance().getFolder("resourcexml") + descName);
    desc.add2DFileName(caption, planName);
    desc.addProperty("caption", caption);
    if (!picture.empty())
        desc.addProperty("pic", picture);
    desc.addProperty("objectType", kPlanCategory);
    if (!desc.save()) {
        logLibrary("plan description " + descName + " not written");
        return false;
    }
    LibraryWrite::step("described");
    if (!registerAndFile(library, t, planName, descName))
        return false;
    name = planName;
    return true;
}

bool addSceneResource(ResourceMag& library, const std::string& caption, const std::string& picturePath,
                      const SceneSaver& saveScene, const ThumbnailMaker& thumbnail, std::string& name)
{
    AddTransaction t(library);
    const std::string unique = saveScene ? begin(library, t, "scene", ".xml") : std::string();
    if (unique.empty())
        return false;
    const std::string sceneName = unique + ".xml";
    const std::string descName = unique + "_desc.xml";
    const std::string picture = writeThumbnail(t, picturePath, thumbnail);
    LibraryWrite::step("thumbnail");
    std::map<std::string, std::string> properties{{"caption", caption}, {"objectType", kSceneCategory}};
    if (!picture.empty())
        properties["pic"] = picture;
    if (!saveScene(properties, sceneName, descName))
        return false;
    LibraryWrite::step("written");
    if (!registerAndFile(library, t, sceneName, descName))
        return false;
    name = sceneName;
    return true;
}

} // namespace LibraryAdd
