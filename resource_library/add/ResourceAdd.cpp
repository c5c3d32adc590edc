/*
 * Runs the two add flows, furniture and wallpaper, which share one shape. Each checks its folders
 * and source file, clears debris from earlier adds, points description writes at "resourcexml",
 * and opens an AddTransaction there. It then takes one fresh name for the content and description
 * folders and names the resource in the record. Next it renames the import's NamePair list,
 * copies, adds properties and a thumbnail, and saves the description. registerAndFile() registers
 * and files the resource and commits. Any earlier failure returns through fail(), and the
 * transaction's destructor then removes every noted file.
 */
#include "resource_library/add/ResourceAdd.h"

#include "import/RedaMesh.h"
#include "import/RedaPic.h"
#include "platform/tessel/ParseResourceCollection.h"
#include "platform/win/MessageBox.h"
#include "platform/win/RegularFile.h"
#include "resource_library/add/AddTransaction.h"
#include "resource_library/IMaterialScriptLoader.h"
#include "resource_library/LibraryFolders.h"
#include "resource_library/ModelObjectProperty.h"
#include "resource_library/ResourceMag.h"

#include <sys/stat.h>

#include <cstdio>
#include <iostream>
#include <set>
#include <vector>

using Reda::NamePair;

namespace ResourceAdd {
namespace {

std::string extensionOf(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    // Keeps the dot, unlike the scan's helper: "chair.mesh" gives ".mesh"; no dot gives "".
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

void logAdd(const std::string& line)
{
    std::cerr << "library add: " << line << '\n';
}

// New descriptions of bare names go to the description folder, whatever
// folders the program searches otherwise; those come back afterwards.
class DescriptionFolder {
public:
    // The previous folders are restored by the destructor on every return path.
    explicit DescriptionFolder(const std::string& folder)
        : previous_(Tessel::ParseResourceCollection::getSearchFolders())
    {
        Tessel::ParseResourceCollection::setSearchFolders({folder});
    }
    ~DescriptionFolder() { Tessel::ParseResourceCollection::setSearchFolders(previous_); }
    DescriptionFolder(const DescriptionFolder&) = delete;
    DescriptionFolder& operator=(const DescriptionFolder&) = delete;

private:
    std::vector<std::string> previous_;
};

// Always returns false, so callers write `return fail(...)`.
bool fail(const std::string& reason, std::string& error)
{
    error = reason;
    std::cerr << "library add: " << reason << '\n';
    win::messageBox(kIncompleteMessage);
    return false;
}

// The folder of the scan that holds a texture (or its first frame or face).
std::string findTexture(const NamePair& p, const ModelFolderScan& scan, std::string& file)
{
    std::vector<std::string> names{p.name};
    // Example: "wood.png" as AnimTexture is also looked for as "wood_0.png", and as CubicTexture
    // as "wood_fr.png". A name with no dot keeps its whole name as base.
    const std::string base = p.name.substr(0, p.name.rfind('.'));
    if (p.type == "AnimTexture")
        names.push_back(base + "_0" + extensionOf(p.name));
    if (p.type == "CubicTexture")
        names.push_back(base + "_fr" + extensionOf(p.name));
    for (const std::string& name : names) {
        const std::string folder = scan.folderOf(name);
        if (!folder.empty()) {
            file = folder + "/" + name;
            return folder;
        }
    }
    return std::string();
}

// The thumbnail in "smallpic" under a fresh name; "" when none was made.
std::string writeThumbnail(AddTransaction& t, const std::string& preview, const ThumbnailWriter& thumbnail)
{
    // No preview or no writer means no thumbnail, which is not a failure.
    if (preview.empty() || !thumbnail)
        return std::string();
    const std::string folder = LibraryFolders::folder("smallpic");
    // Noting the name in "smallpic" lets a failed add remove the thumbnail too.
    const std::string unique = t.fresh({folder}, ".jpeg");
    if (unique.empty())
        return std::string();
    const std::string name = unique + ".jpeg";
    if (!thumbnail(preview, folder + name)) {
        std::cerr << "library add: no thumbnail from " << preview << '\n';
        return std::string();
    }
    return name;
}

// Registers the new resource with its other files as made here, loads its
// material scripts, and files it. Registry changes are saved once.
bool registerAndFile(ResourceMag& mag, AddTransaction& t, const std::string& desc, const std::string& name,
                     bool loadScripts, std::string& error)
{
    ResourceRegistry& registry = mag.registry();
    registry.beginBatch();
    // Noted before registering, so a roll-back forgets the name whatever registerLocal did.
    t.registered(name);
    bool ok = registry.registerLocal(desc, name) && registry.getResourceProperty(name) != nullptr;
    std::vector<std::string> scripts;
    if (ok) {
        for (const ResourceFileEntry& file : mag.getResourceFileList(name)) {
            // The resource itself and its description are already covered by registerLocal.
            if (file.name == name || file.name == desc)
                continue;
            // Only names the registry accepted are noted for roll-back.
            if (registry.addLocalName(file.name, false))
                t.registered(file.name);
            if (extensionOf(file.name) == ".material")
                scripts.push_back(file.name);
        }
    }
    // endBatch runs even when registering failed, so the batch is always closed before failing.
    if (!registry.endBatch() || !ok)
        return fail("the registry does not take " + name + ": " + registry.lastError(), error);
    LibraryWrite::step("registered");
    const int folder = registry.getResourceProperty(name)->getObjectType();
    if (!mag.folders().addResourceToFolder(name, folder)) {
        // Removes any node the failed filing left in the tree.
        if (RelationTreeNode* node = mag.folders().findResource(name))
            mag.folders().deleteResourceNode(node);
        return fail("the folder tree does not take " + name, error);
    }
    LibraryWrite::step("filed");
    // Committed only after filing, so script loading and notification can no longer roll the add
    // back.
    t.commit();
    if (loadScripts && mag.materialScriptLoader()) {
        // The set loads each script name once.
        const std::set<std::string> once(scripts.begin(), scripts.end());
        for (const std::string& script : once)
            mag.materialScriptLoader()->loadMaterialScript(script);
    }
    mag.notifyChange();
    return true;
}

}  // namespace

bool addFurniture(ResourceMag& mag, const AddRequest& request, const ThumbnailWriter& thumbnail, std::string& name,
                  std::string& error)
{
    const std::string descFolder = LibraryFolders::folder("resourcexml");
    const std::string meshFolder = LibraryFolders::folder("Mesh");
    // The library lists material scripts under "script" (the shipped table
    // puts "script" and "res" in one folder).
    std::string scriptFolder = LibraryFolders::folder("script");
    if (scriptFolder.empty())
        scriptFolder = LibraryFolders::folder("res");
    const std::string textureFolder = LibraryFolders::folder("texture");
    if (descFolder.empty() || meshFolder.empty() || scriptFolder.empty() || textureFolder.empty())
        return fail("the folder table lacks resourcexml, Mesh, res or texture", error);
    if (request.scan.materialFile.empty())
        return fail("the model folder holds no material script", error);
    const std::string meshPath = request.modelFolder + "/" + request.chosenFile;
    const std::string why = win::whyNotRegularFile(meshPath);
    if (!why.empty())
        return fail(why, error);

    // Runs before this add's own record exists, so only older records are judged.
    LibraryWrite::clearDebris(mag, descFolder, logAdd);
    // Declared before `t`, so the transaction rolls back before the search folders are restored.
    const DescriptionFolder documents(descFolder);
    AddTransaction t(mag);
    std::string journalError;
    if (!t.open(descFolder, journalError))
        return fail(journalError, error);
    const std::string ext = extensionOf(request.chosenFile);
    // Example: unique "U" with ext ".mesh" gives "U.mesh", "U_desc.xml" and "U_Render.xml". All
    // begin with "U", so a roll-back catches each of them.
    const std::string unique = t.fresh({meshFolder, descFolder}, ext);
    const std::string newName = unique + ext;
    if (unique.empty() || !t.resource(newName))
        return fail("the add's record cannot be written", error);
    const std::string desc = unique + "_desc.xml";
    const std::string render = unique + "_Render.xml";
    if (exists(descFolder + desc) || exists(descFolder + render))
        return fail("a description of " + unique + " exists already", error);
    LibraryWrite::step("recorded");

    Reda::RedaMesh mesh(request.chosenFile, request.scan.materialFile, request.modelFolder,
                        request.scan.materialFolder, desc);
    std::vector<NamePair> pairs;
    if (!mesh.getNames(pairs))
        return fail(mesh.getLastError(), error);
    // The mesh takes the resource name. Material scripts and textures take their own fresh names
    // in their folders, and entries that are not files take a bare fresh name noted in the texture
    // folder.
    for (NamePair& p : pairs) {
        if (p.kind == "File" && p.type == "Mesh") {
            p.newPath = meshFolder;
            p.newName = newName;
        } else if (p.kind == "File" && p.type == "MaterialFile") {
            p.newPath = scriptFolder;
            // A failed fresh() leaves just the extension here; the recorded() check after the loop
            // stops the add.
            p.newName = t.fresh({scriptFolder}, extensionOf(p.name)) + extensionOf(p.name);
        } else if (p.kind == "File") {
            std::string file;
            // p.path becomes the scan folder holding the texture, or its first frame or face.
            p.path = findTexture(p, request.scan, file);
            const std::string missing = p.path.empty() ? "not in the model folder" : win::whyNotRegularFile(file);
            if (!missing.empty())
                return fail("texture " + p.name + ": " + missing, error);
            p.newPath = textureFolder;
            p.newName = t.fresh({textureFolder}, extensionOf(p.name)) + extensionOf(p.name);
        } else {
            p.newName = t.fresh({textureFolder}, "");
        }
    }
    // Catches any fresh() in the loop whose record write failed.
    if (!t.recorded())
        return fail("the add's record cannot be written", error);
    if (!mesh.convertMesh(pairs))
        return fail(mesh.getLastError(), error);
    LibraryWrite::step("copied");
    mesh.addRenderDesc(render, render);
    mesh.addMeshProperty("caption", request.caption.empty() ? "model" : request.caption);
    const std::string pic = writeThumbnail(t, request.previewPath, thumbnail);
    if (!pic.empty())
        mesh.addMeshProperty("pic", pic);
    mesh.addMeshProperty("objectType", std::to_string(request.categoryId));
    char ref[64];
    // %f prints six decimals, so 0.5 becomes "0.500000".
    std::snprintf(ref, sizeof ref, "%f", static_cast<double>(request.reflectValue));
    mesh.addRenderProperty("Ref", ref);
    if (!mesh.save())
        return fail(mesh.getLastError(), error);
    LibraryWrite::step("described");
    if (!registerAndFile(mag, t, desc, newName, true, error))
        return false;
    name = newName;
    return true;
}

bool addWallpaper(ResourceMag& mag, const AddRequest& request, const ThumbnailWriter& thumbnail, std::string& name,
                  std::string& error)
{
    const std::string descFolder = LibraryFolders::folder("resourcexml");
    const std::string picFolder = LibraryFolders::folder("pic");
    if (descFolder.empty() || picFolder.empty())
        return fail("the folder table lacks resourcexml or pic", error);
    const std::string picPath = request.modelFolder + "/" + request.chosenFile;
    const std::string why = win::whyNotRegularFile(picPath);
    if (!why.empty())
        return fail(why, error);

    LibraryWrite::clearDebris(mag, descFolder, logAdd);
    const DescriptionFolder documents(descFolder);
    AddTransaction t(mag);
    std::string journalError;
    if (!t.open(descFolder, journalError))
        return fail(journalError, error);
    const std::string ext = extensionOf(request.chosenFile);
    // The picture and its description share one fresh name, as the mesh does above.
    const std::string unique = t.fresh({picFolder, descFolder}, ext);
    const std::string newName = unique + ext;
    if (unique.empty() || !t.resource(newName))
        return fail("the add's record cannot be written", error);
    const std::string desc = unique + "_desc.xml";
    if (exists(descFolder + desc))
        return fail("a description of " + unique + " exists already", error);
    LibraryWrite::step("recorded");

    Reda::RedaPic picture(request.chosenFile, request.modelFolder, desc);
    std::vector<NamePair> pairs;
    // Only the first listed file is renamed into "pic".
    picture.getNamePairs(pairs);
    if (pairs.empty())
        return fail("the picture lists no file", error);
    pairs[0].newPath = picFolder;
    pairs[0].newName = newName;
    if (!picture.import(pairs))
        return fail(picture.getLastError(), error);
    LibraryWrite::step("copied");
    const std::string pic = writeThumbnail(t, request.previewPath, thumbnail);
    if (!pic.empty())
        picture.addProperty("pic", pic);
    picture.addProperty("caption", request.caption.empty() ? "pic" : request.caption);
    picture.addProperty("objectType", std::to_string(request.categoryId));
    if (!picture.save())
        return fail(picture.getLastError(), error);
    LibraryWrite::step("described");
    // Wallpapers have no material scripts to load.
    if (!registerAndFile(mag, t, desc, newName, false, error))
        return false;
    name = newName;
    return true;
}

}  // namespace ResourceAdd
