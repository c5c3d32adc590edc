#include "resource_library/LibraryAdd.h"

#include "folders/folderMag.h"
#include "platform/corelane/logger.h"
#include "platform/tessel/Serialize2DFileDesc.h"
#include "platform/win/AtomicFile.h"
#include "resource_library/ResourceMag.h"

#include <filesystem>
#include <system_error>

namespace LibraryAdd {

namespace {

void logLibrary(const std::string& text)
{
    yake::logging::logger::instance().log(yake::logging::level_error, "Library", text);
}

void removeQuietly(const std::string& path)
{
    std::error_code ec;
    std::filesystem::remove(path, ec);
}

// Registers the new resource and every other file of it, then files it.
bool registerResource(ResourceMag& library, const std::string& name, const std::string& descFile)
{
    if (!library.registry().registerLocal(descFile, name)) {
        logLibrary("resource " + name + " not registered");
        return false;
    }
    for (const auto& entry : library.getResourceFileList(name))
        if (entry.name != name && entry.name != descFile)
            library.registry().addLocalName(entry.name, false);
    library.addResource(name);
    return true;
}

} // namespace

std::string writeThumbnail(ResourceMag& library, const std::string& picturePath, const ThumbnailMaker& thumbnail)
{
    if (picturePath.empty() || !thumbnail)
        return {};
    const std::vector<char> jpeg = thumbnail(picturePath);
    if (jpeg.empty()) {
        logLibrary("no thumbnail from " + picturePath);
        return {};
    }
    const std::string folder = folderMag::Instance().getFolder("smallPic");
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string name = library.makeMachineUniqueName() + ".jpeg";
    const std::string path = folder + name;
    std::string why;
    if (!win::writeFileAtomically(path, std::string(jpeg.begin(), jpeg.end()), why)) {
        logLibrary("thumbnail " + path + " not written: " + why);
        return {};
    }
    return name;
}

bool addHousePlanResource(ResourceMag& library, const std::string& picturePath, const std::string& caption,
                          const PlanWriter& writePlan, const ThumbnailMaker& thumbnail, std::string& name)
{
    const std::string unique = library.makeMachineUniqueName();
    const std::string planName = unique + ".2dhouse";
    const std::string descName = unique + "_desc.xml";
    folderMag& folders = folderMag::Instance();
    const std::string planPath = folders.getFolder("2dfile") + planName;
    if (!writePlan || !writePlan(planPath)) {
        removeQuietly(planPath);
        logLibrary("plan " + planPath + " not written");
        return false;
    }
    const std::string picture = writeThumbnail(library, picturePath, thumbnail);
    Tessel::Serialize2DFileDesc desc(folders.getFolder("resourcexml") + descName);
    desc.add2DFileName(caption, planName);
    desc.addProperty("caption", caption);
    if (!picture.empty())
        desc.addProperty("pic", picture);
    desc.addProperty("objectType", kPlanCategory);
    if (!desc.save()) {
        removeQuietly(planPath);
        if (!picture.empty())
            removeQuietly(folders.getFolder("smallPic") + picture);
        logLibrary("plan description " + descName + " not written");
        return false;
    }
    if (!registerResource(library, planName, descName))
        return false;
    name = planName;
    return true;
}

bool addSceneResource(ResourceMag& library, const std::string& caption, const std::string& picturePath,
                      const SceneSaver& saveScene, const ThumbnailMaker& thumbnail, std::string& name)
{
    const std::string unique = library.makeMachineUniqueName();
    const std::string sceneName = unique + ".xml";
    const std::string descName = unique + "_desc.xml";
    const std::string picture = writeThumbnail(library, picturePath, thumbnail);
    std::map<std::string, std::string> properties{{"caption", caption}, {"objectType", kSceneCategory}};
    if (!picture.empty())
        properties["pic"] = picture;
    if (!saveScene || !saveScene(properties, sceneName, descName)) {
        folderMag& folders = folderMag::Instance();
        removeQuietly(folders.getFolder("scene") + sceneName);
        removeQuietly(folders.getFolder("resourcexml") + descName);
        if (!picture.empty())
            removeQuietly(folders.getFolder("smallPic") + picture);
        return false;
    }
    if (!registerResource(library, sceneName, descName))
        return false;
    name = sceneName;
    return true;
}

} // namespace LibraryAdd
