// meshloom_import: brings a model (mesh and material script) or a picture
// into the library folders of a working folder, as the library panel's
// add-furniture and add-wallpaper commands do.
//
//   meshloom_import WORKFOLDER MESHFILE MATERIALFILE
//   meshloom_import --picture WORKFOLDER PICTURE
//
// Prints one line per file or name handled: type, name, new name and new
// folder, separated by tabs. Exit status 0 only when the import succeeded.
#include "folders/folderMag.h"
#include "house3d/ogre/OgreEngine.h"
#include "import/RedaMesh.h"
#include "import/RedaPic.h"
#include "platform/tessel/ParseResourceCollection.h"
#include "platform/win/RegularFile.h"
#include "tools/meshloom_import/UniqueName.h"

#include <boost/filesystem.hpp>

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace fs = boost::filesystem;
using Reda::NamePair;

namespace {

// Printed when a texture of the script is found in neither folder, followed by the texture's name
// in parentheses.
const char* const kIncomplete = "资源不完整，导入资源失败！";

int usage()
{
    std::cerr << "usage: meshloom_import WORKFOLDER MESHFILE MATERIALFILE\n"
                 "       meshloom_import --picture WORKFOLDER PICTURE\n";
    return 2;
}

int failure(const std::string& message)
{
    std::cerr << "meshloom_import: " << message << "\n";
    return 1;
}

// The result includes the dot, as in "chair.mesh" giving ".mesh"; a name without a dot gives "".
std::string extensionOf(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// A bare file name gives ".", so that folder + "/" + name still names the file.
std::string folderOf(const std::string& file)
{
    const std::string parent = fs::path(file).parent_path().string();
    return parent.empty() ? std::string(".") : parent;
}

std::string fileOf(const std::string& file)
{
    return fs::path(file).filename().string();
}

bool isFile(const std::string& path)
{
    boost::system::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The library folders of a working folder, from its folder table.
class Library {
public:
    // Output is flushed before the swap and again before the restore, so that no buffered line
    // lands on the wrong stream; stdout is restored only when dup succeeded.
    explicit Library(const std::string& workFolder) : mWork(workFolder)
    {
        // The table's console lines go to stderr: stdout carries only the pairs.
        std::fflush(stdout);
        const int out = dup(STDOUT_FILENO);
        dup2(STDERR_FILENO, STDOUT_FILENO);
        mTable.Init(workFolder, "folderMag.dat");
        std::fflush(stdout);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
            close(out);
        }
    }

    // The full folder of a resource type; "" when the table lacks the type.
    std::string folder(const std::string& type) const
    {
        // The table's folder is joined onto the working folder; an empty entry stays empty, so
        // callers can detect a missing type.
        const std::string f = mTable.getFolder(type);
        return f.empty() ? f : mWork + "/" + f;
    }

    // A fresh name that no file of the library folders starts with.
    std::string freshName()
    {
        // Each call builds a new generator, reseeded from random_device, that checks against the
        // library's files.
        UniqueName names([this](const std::string& candidate) { return taken(candidate); });
        return names.make();
    }

private:
    // The check is a prefix match, because one stem is later extended with "_desc.xml",
    // "_Render.xml" or an extension; for example, X counts as taken when X_desc.xml exists.
    // Folders that cannot be read are skipped.
    bool taken(const std::string& candidate) const
    {
        for (const auto& entry : mTable.getFolderPaths()) {
            boost::system::error_code ec;
            for (fs::directory_iterator it(entry.second, ec), end; !ec && it != end; it.increment(ec))
                if (it->path().filename().string().compare(0, candidate.size(), candidate) == 0)
                    return true;
        }
        return false;
    }

    std::string mWork;
    folderMag mTable;
};

void printPair(const NamePair& p)
{
    std::cout << p.type << '\t' << p.name << '\t' << p.newName << '\t' << p.newPath << '\n';
}

// Where a texture of the script lies: beside the script, else beside the
// mesh. Frames and faces given by a base name are found by their first file.
std::string findTexture(const NamePair& p, const std::vector<std::string>& folders)
{
    // Besides the name itself, an AnimTexture "fire.png" also looks for "fire_0.png", and a
    // CubicTexture "sky.jpg" looks for "sky_fr.jpg". A name without a dot uses the whole name as
    // its base. The first folder holding any candidate wins, which is why the script folder is
    // listed first; "" means not found.
    std::vector<std::string> names{p.name};
    const std::string base = p.name.substr(0, p.name.rfind('.'));
    if (p.type == "AnimTexture")
        names.push_back(base + "_0" + extensionOf(p.name));
    if (p.type == "CubicTexture")
        names.push_back(base + "_fr" + extensionOf(p.name));
    for (const std::string& folder : folders)
        for (const std::string& name : names)
            if (isFile(folder + "/" + name))
                return folder;
    return std::string();
}

// A working folder must be a folder; its folder table is read from it.
bool isFolder(const std::string& path)
{
    boost::system::error_code ec;
    return fs::is_directory(path, ec);
}

int importModel(const std::string& workFolder, const std::string& meshPath, const std::string& scriptPath)
{
    if (!isFolder(workFolder))
        return failure(workFolder + ": not a working folder");
    Library library(workFolder);
    const std::string descFolder = library.folder("resourcexml");
    const std::string meshFolder = library.folder("Mesh");
    const std::string scriptFolder = library.folder("res");
    const std::string textureFolder = library.folder("texture");
    // All four folders are required before anything is read or written.
    if (descFolder.empty() || meshFolder.empty() || scriptFolder.empty() || textureFolder.empty())
        return failure("the folder table of " + workFolder + " lacks resourcexml, Mesh, res or texture");
    // Both chosen files are checked before any conversion, so a bad path stops the import early.
    for (const std::string& picked : {meshPath, scriptPath}) {
        const std::string why = win::whyNotRegularFile(picked);
        if (!why.empty())
            return failure(why);
    }
    // The search folder is set before the mesh and its descriptions are handled.
    Tessel::ParseResourceCollection::setSearchFolders({descFolder});

    // The mesh, its description and its render description share one stem; the script, the
    // textures and the other names each get their own fresh name.
    const std::string unique = library.freshName();
    const std::string meshName = unique + extensionOf(fileOf(meshPath));
    const std::string descName = unique + "_desc.xml";
    const std::string renderName = unique + "_Render.xml";

    Reda::RedaMesh mesh(fileOf(meshPath), fileOf(scriptPath), folderOf(meshPath), folderOf(scriptPath), descName);
    std::vector<NamePair> pairs;
    if (!mesh.getNames(pairs))
        return failure(mesh.getLastError());
    // Names with a "File" kind get both a new folder and a new name; every other kind gets only a
    // fresh bare name.
    for (NamePair& p : pairs) {
        if (p.kind == "File" && p.type == "Mesh") {
            p.newPath = meshFolder;
            p.newName = meshName;
        } else if (p.kind == "File" && p.type == "MaterialFile") {
            p.newPath = scriptFolder;
            p.newName = library.freshName() + extensionOf(p.name);
        } else if (p.kind == "File") {
            // The found folder becomes the texture's source path; if it is missing, the import
            // stops with exit 1 before anything is converted.
            p.path = findTexture(p, {folderOf(scriptPath), folderOf(meshPath)});
            if (p.path.empty()) {
                std::cerr << kIncomplete << " (" << p.name << ")\n";
                return 1;
            }
            p.newPath = textureFolder;
            p.newName = library.freshName() + extensionOf(p.name);
        } else {
            p.newName = library.freshName();
        }
    }
    // Conversion runs only after every pair has its new name and folder.
    if (!mesh.convertMesh(pairs))
        return failure(mesh.getLastError());
    mesh.addRenderDesc(renderName, renderName);
    mesh.addMeshProperty("caption", "model");
    mesh.addMeshProperty("objectType", "24999");
    char ref[32];
    // The reference value is written through "%f", giving "0.500000".
    std::snprintf(ref, sizeof ref, "%f", 0.5);
    mesh.addRenderProperty("Ref", ref);
    if (!mesh.save())
        return failure(mesh.getLastError());

    // Lines are printed only after save succeeds, followed by the two description files, which
    // both go to the description folder.
    for (const NamePair& p : pairs)
        printPair(p);
    printPair({descName, descName, "MeshDesc", "", descFolder, "File"});
    printPair({renderName, renderName, "RenderDesc", "", descFolder, "File"});
    return 0;
}

// This follows importModel but needs only the description and picture folders. The picture is
// named from the same stem as its description.
int importPicture(const std::string& workFolder, const std::string& picturePath)
{
    if (!isFolder(workFolder))
        return failure(workFolder + ": not a working folder");
    Library library(workFolder);
    const std::string descFolder = library.folder("resourcexml");
    const std::string picFolder = library.folder("pic");
    if (descFolder.empty() || picFolder.empty())
        return failure("the folder table of " + workFolder + " lacks resourcexml or pic");
    const std::string why = win::whyNotRegularFile(picturePath);
    if (!why.empty())
        return failure(why);
    Tessel::ParseResourceCollection::setSearchFolders({descFolder});

    const std::string unique = library.freshName();
    const std::string descName = unique + "_desc.xml";
    Reda::RedaPic pic(fileOf(picturePath), folderOf(picturePath), descName);
    std::vector<NamePair> pairs;
    // pairs[0] is taken to be the picture file itself; it is moved to the picture folder with the
    // stem plus its own extension.
    pic.getNamePairs(pairs);
    pairs[0].newPath = picFolder;
    pairs[0].newName = unique + extensionOf(pairs[0].name);
    if (!pic.import(pairs))
        return failure(pic.getLastError());
    pic.addProperty("caption", "pic");
    pic.addProperty("objectType", "24999");
    if (!pic.save())
        return failure(pic.getLastError());

    printPair(pairs[0]);
    printPair({descName, descName, "PicDesc", "", descFolder, "File"});
    return 0;
}

} // namespace

// "--picture" is checked first. Any other three arguments that do not begin with "--" are taken as
// a model, so a path beginning with a single '-' is still accepted.
int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "--picture")
        return importPicture(args[1], args[2]);
    if (args.size() == 3 && args[0].compare(0, 2, "--") != 0) {
        // A model's mesh is read and rewritten through the engine, headless.
        std::string error;
        // The engine is started only for models and stays alive until importModel has returned.
        const std::unique_ptr<HOUSE3D::OgreEngine> engine =
            HOUSE3D::OgreEngine::startHeadless("meshloom_import.log", error);
        if (!engine) {
            std::cerr << "meshloom_import: the engine does not start: " << error << '\n';
            return 1;
        }
        return importModel(args[0], args[1], args[2]);
    }
    return usage();
}
