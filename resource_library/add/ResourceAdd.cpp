#include "resource_library/add/ResourceAdd.h"

#include "import/RedaMesh.h"
#include "import/RedaPic.h"
#include "platform/tessel/ParseResourceCollection.h"
#include "platform/win/MessageBox.h"
#include "platform/win/RegularFile.h"
#include "platform/win/TempFiles.h"
#include "resource_library/add/AddJournal.h"
#include "resource_library/IMaterialScriptLoader.h"
#include "resource_library/LibraryFolders.h"
#include "resource_library/ModelObjectProperty.h"
#include "resource_library/ResourceMag.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <set>
#include <vector>

using Reda::NamePair;

namespace ResourceAdd {
namespace {

std::string extensionOf(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

bool exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// One add: hands out fresh names, remembers in which folder files of each
// name may have been written, and removes them all again when the add
// fails. The same is kept in the add's record on the disk (AddJournal)
// before any file of a name is written, so that the next add can finish the
// roll-back of an add that was killed; the record goes when this add ends.
class Transaction {
public:
    explicit Transaction(ResourceMag& mag) : mag_(mag) {}
    ~Transaction()
    {
        if (!committed_)
            rollback();
        journal_.close();
    }

    bool open(const std::string& journalFolder, std::string& error) { return journal_.open(journalFolder, error); }

    // A name the registry does not know and no file in `folder` begins with
    // (so that the files beginning with it there are this add's). Empty when
    // the record cannot take it (then the add must stop: its files would not
    // be known after a kill).
    std::string fresh(const std::string& folder, const std::string& ext)
    {
        std::string name;
        do
            name = mag_.makeMachineUniqueName();
        while (exists(folder + name + ext) || begunWith(folder, name));
        return also(folder, name) ? name : std::string();
    }
    // Files beginning with `name` may be written into `folder` too.
    bool also(const std::string& folder, const std::string& name)
    {
        recorded_ = recorded_ && journal_.noteFiles(folder, name);
        if (recorded_)
            files_.insert({folder, name});
        return recorded_;
    }
    bool resource(const std::string& name)
    {
        recorded_ = recorded_ && journal_.noteResource(name);
        return recorded_;
    }
    // False once a line of the record could not be written.
    bool recorded() const { return recorded_; }
    void registered(const std::string& name) { registered_.push_back(name); }
    void commit() { committed_ = true; }

private:
    // Whether a file of `folder` begins with `name`; each folder is listed
    // once per add.
    bool begunWith(const std::string& folder, const std::string& name)
    {
        auto listed = listings_.find(folder);
        if (listed == listings_.end()) {
            std::set<std::string> files;
            if (DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str())) {
                while (const dirent* entry = ::readdir(dir))
                    files.insert(entry->d_name);
                ::closedir(dir);
            }
            listed = listings_.emplace(folder, std::move(files)).first;
        }
        const auto next = listed->second.lower_bound(name);
        return next != listed->second.end() && next->compare(0, name.size(), name) == 0;
    }

    // Files (and frames or faces of textures) written under a fresh name.
    void rollback()
    {
        if (!registered_.empty()) {
            mag_.registry().beginBatch();
            for (const std::string& name : registered_)
                mag_.registry().forget(name);
            mag_.registry().endBatch();
        }
        std::vector<std::string> doomed;
        for (const auto& [folder, name] : files_) {
            DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
            if (!dir)
                continue;
            while (const dirent* entry = ::readdir(dir)) {
                const std::string file = entry->d_name;
                if (file.compare(0, name.size(), name) == 0)
                    doomed.push_back(folder + file);
            }
            ::closedir(dir);
        }
        for (const std::string& path : doomed)
            std::remove(path.c_str());
    }

    ResourceMag& mag_;
    AddJournal journal_;
    std::set<std::pair<std::string, std::string>> files_; // folder, name
    std::map<std::string, std::set<std::string>> listings_;
    std::vector<std::string> registered_;
    bool committed_ = false;
    bool recorded_ = true;
};

// Before an add writes anything: the adds that were cut short (their writer
// has ended) are rolled back from their records, and the temporary files
// whose writer has ended are removed, each named in the log. A file is
// removed only when neither this library's registry nor the one on the disk
// (another program may have registered since this one read it) names it or
// the resource of its add. When the registry on the disk cannot be read
// whole, nothing is judged and the records wait for a later add.
void clearDebris(ResourceMag& mag, const std::string& journalFolder, std::vector<std::string> folders)
{
    const std::string registryPath = mag.registry().registryPath();
    ResourceRegistry onDisk;
    const bool diskKnown = registryPath.empty() || !exists(registryPath) || onDisk.load(registryPath);
    if (diskKnown) {
        auto registered = [&](const std::string& name) {
            return mag.registry().hasResource(name) || onDisk.hasResource(name);
        };
        for (const AddJournal::Outcome& o : AddJournal::recover(journalFolder, folders, registered)) {
            std::cerr << "library add: an earlier add was cut short (record " << o.journal << ", resource "
                      << (o.resource.empty() ? std::string("not named yet") : o.resource) << ")\n";
            for (const std::string& f : o.removed)
                std::cerr << "library add: removed " << f << ", never registered\n";
            for (const std::string& f : o.kept)
                std::cerr << "library add: kept " << f << ", registered\n";
        }
    }
    const std::size_t slash = registryPath.rfind('/');
    folders.push_back(slash == std::string::npos ? std::string() : registryPath.substr(0, slash + 1));
    const std::string relation = mag.folders().relationPath();
    const std::size_t relationSlash = relation.rfind('/');
    folders.push_back(relationSlash == std::string::npos ? std::string() : relation.substr(0, relationSlash + 1));
    std::set<std::string> swept;
    for (const std::string& folder : folders)
        if (swept.insert(folder).second)
            for (const std::string& f : win::removeStaleTempFiles(folder))
                std::cerr << "library add: removed " << f << ", a temporary file whose writer has ended\n";
}

// New descriptions of bare names go to the description folder, whatever
// folders the program searches otherwise; those come back afterwards.
class DescriptionFolder {
public:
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

StepHook& stepHook()
{
    static StepHook hook;
    return hook;
}

void step(const char* name)
{
    if (stepHook())
        stepHook()(name);
}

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
std::string writeThumbnail(Transaction& t, const std::string& preview, const ThumbnailWriter& thumbnail)
{
    if (preview.empty() || !thumbnail)
        return std::string();
    const std::string folder = LibraryFolders::folder("smallpic");
    const std::string unique = t.fresh(folder, ".jpeg");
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
bool registerAndFile(ResourceMag& mag, Transaction& t, const std::string& desc, const std::string& name,
                     bool loadScripts, std::string& error)
{
    ResourceRegistry& registry = mag.registry();
    registry.beginBatch();
    t.registered(name);
    bool ok = registry.registerLocal(desc, name) && registry.getResourceProperty(name) != nullptr;
    std::vector<std::string> scripts;
    if (ok) {
        for (const ResourceFileEntry& file : mag.getResourceFileList(name)) {
            if (file.name == name || file.name == desc)
                continue;
            if (registry.addLocalName(file.name, false))
                t.registered(file.name);
            if (extensionOf(file.name) == ".material")
                scripts.push_back(file.name);
        }
    }
    if (!registry.endBatch() || !ok)
        return fail("the registry does not take " + name + ": " + registry.lastError(), error);
    step("registered");
    const int folder = registry.getResourceProperty(name)->getObjectType();
    if (!mag.folders().addResourceToFolder(name, folder)) {
        if (RelationTreeNode* node = mag.folders().findResource(name))
            mag.folders().deleteResourceNode(node);
        return fail("the folder tree does not take " + name, error);
    }
    step("filed");
    t.commit();
    if (loadScripts && mag.materialScriptLoader()) {
        const std::set<std::string> once(scripts.begin(), scripts.end());
        for (const std::string& script : once)
            mag.materialScriptLoader()->loadMaterialScript(script);
    }
    mag.notifyChange();
    return true;
}

}  // namespace

void setStepHook(StepHook hook)
{
    stepHook() = std::move(hook);
}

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

    clearDebris(mag, descFolder,
                {descFolder, meshFolder, scriptFolder, textureFolder, LibraryFolders::folder("smallpic")});
    const DescriptionFolder documents(descFolder);
    Transaction t(mag);
    std::string journalError;
    if (!t.open(descFolder, journalError))
        return fail(journalError, error);
    const std::string ext = extensionOf(request.chosenFile);
    const std::string unique = t.fresh(meshFolder, ext);
    const std::string newName = unique + ext;
    if (unique.empty() || !t.also(descFolder, unique) || !t.resource(newName))
        return fail("the add's record cannot be written", error);
    const std::string desc = unique + "_desc.xml";
    const std::string render = unique + "_Render.xml";
    if (exists(descFolder + desc) || exists(descFolder + render))
        return fail("a description of " + unique + " exists already", error);
    step("recorded");

    Reda::RedaMesh mesh(request.chosenFile, request.scan.materialFile, request.modelFolder,
                        request.scan.materialFolder, desc);
    std::vector<NamePair> pairs;
    if (!mesh.getNames(pairs))
        return fail(mesh.getLastError(), error);
    for (NamePair& p : pairs) {
        if (p.kind == "File" && p.type == "Mesh") {
            p.newPath = meshFolder;
            p.newName = newName;
        } else if (p.kind == "File" && p.type == "MaterialFile") {
            p.newPath = scriptFolder;
            p.newName = t.fresh(scriptFolder, extensionOf(p.name)) + extensionOf(p.name);
        } else if (p.kind == "File") {
            std::string file;
            p.path = findTexture(p, request.scan, file);
            const std::string missing = p.path.empty() ? "not in the model folder" : win::whyNotRegularFile(file);
            if (!missing.empty())
                return fail("texture " + p.name + ": " + missing, error);
            p.newPath = textureFolder;
            p.newName = t.fresh(textureFolder, extensionOf(p.name)) + extensionOf(p.name);
        } else {
            p.newName = t.fresh(textureFolder, "");
        }
    }
    if (!t.recorded())
        return fail("the add's record cannot be written", error);
    if (!mesh.convertMesh(pairs))
        return fail(mesh.getLastError(), error);
    step("copied");
    mesh.addRenderDesc(render, render);
    mesh.addMeshProperty("caption", request.caption.empty() ? "model" : request.caption);
    const std::string pic = writeThumbnail(t, request.previewPath, thumbnail);
    if (!pic.empty())
        mesh.addMeshProperty("pic", pic);
    mesh.addMeshProperty("objectType", std::to_string(request.categoryId));
    char ref[64];
    std::snprintf(ref, sizeof ref, "%f", static_cast<double>(request.reflectValue));
    mesh.addRenderProperty("Ref", ref);
    if (!mesh.save())
        return fail(mesh.getLastError(), error);
    step("described");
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

    clearDebris(mag, descFolder, {descFolder, picFolder, LibraryFolders::folder("smallpic")});
    const DescriptionFolder documents(descFolder);
    Transaction t(mag);
    std::string journalError;
    if (!t.open(descFolder, journalError))
        return fail(journalError, error);
    const std::string ext = extensionOf(request.chosenFile);
    const std::string unique = t.fresh(picFolder, ext);
    const std::string newName = unique + ext;
    if (unique.empty() || !t.also(descFolder, unique) || !t.resource(newName))
        return fail("the add's record cannot be written", error);
    const std::string desc = unique + "_desc.xml";
    if (exists(descFolder + desc))
        return fail("a description of " + unique + " exists already", error);
    step("recorded");

    Reda::RedaPic picture(request.chosenFile, request.modelFolder, desc);
    std::vector<NamePair> pairs;
    picture.getNamePairs(pairs);
    if (pairs.empty())
        return fail("the picture lists no file", error);
    pairs[0].newPath = picFolder;
    pairs[0].newName = newName;
    if (!picture.import(pairs))
        return fail(picture.getLastError(), error);
    step("copied");
    const std::string pic = writeThumbnail(t, request.previewPath, thumbnail);
    if (!pic.empty())
        picture.addProperty("pic", pic);
    picture.addProperty("caption", request.caption.empty() ? "pic" : request.caption);
    picture.addProperty("objectType", std::to_string(request.categoryId));
    if (!picture.save())
        return fail(picture.getLastError(), error);
    step("described");
    if (!registerAndFile(mag, t, desc, newName, false, error))
        return false;
    name = newName;
    return true;
}

}  // namespace ResourceAdd
