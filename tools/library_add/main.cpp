// library_add: adds a furniture model or a picture to the library of a
// working folder, as the library panel's add commands do.
//   library_add WORKFOLDER model MESHFILE PREVIEW CATEGORY [CAPTION]
//   library_add WORKFOLDER picture PICTURE CATEGORY [CAPTION]
// PREVIEW "-" for none. The model folder is the mesh's folder, scanned for
// the material script and the textures. Prints "added: NAME". Exit 0 on
// success; 1 with the message on stderr and the working folder unchanged;
// 2 for bad arguments.
#include "folders/folderMag.h"
#include "house3d/ogre/OgreEngine.h"
#include "platform/tessel/ParseResourceCollection.h"
#include "platform/win/MessageBox.h"
#include "resource_library/ResourceMag.h"
#include "resource_library/add/ResourceAdd.h"
#include "resource_library/add/LibraryThumbnail.h"

#include <QGuiApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

int usage()
{
    std::cerr << "usage: library_add WORKFOLDER model MESHFILE PREVIEW CATEGORY [CAPTION]\n"
                 "       library_add WORKFOLDER picture PICTURE CATEGORY [CAPTION]\n";
    return 2;
}

bool parseCategory(const std::string& text, int& id)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0' || errno != 0 || value < INT_MIN || value > INT_MAX)
        return false;
    id = static_cast<int>(value);
    return true;
}

// Absolute, so the paths stay right once the working folder is current.
std::string absolute(const std::string& path)
{
    if (path.empty() || path[0] == '/')
        return path;
    char buf[PATH_MAX];
    return ::getcwd(buf, sizeof buf) ? std::string(buf) + "/" + path : path;
}

void splitPath(const std::string& path, std::string& folder, std::string& file)
{
    const std::size_t slash = path.rfind('/');
    folder = slash == std::string::npos ? "." : path.substr(0, slash);
    file = slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool model = args.size() >= 5 && args.size() <= 6 && args[1] == "model";
    const bool picture = args.size() >= 4 && args.size() <= 5 && args[1] == "picture";
    AddRequest request;
    if ((!model && !picture) || !parseCategory(args[model ? 4 : 3], request.categoryId))
        return usage();
    const std::string work = args[0];
    const std::string file = absolute(args[2]);
    splitPath(file, request.modelFolder, request.chosenFile);
    if (model) {
        request.previewPath = args[3] == "-" ? std::string() : absolute(args[3]);
        request.caption = args.size() == 6 ? args[5] : std::string();
    } else {
        request.previewPath = file;
        request.caption = args.size() == 5 ? args[4] : std::string();
    }
    struct stat st;
    if (::stat(work.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || ::chdir(work.c_str()) != 0) {
        std::cerr << "library_add: " << work << ": not a working folder\n";
        return 1;
    }
    win::setMessageBoxFunction([](const std::string& text, const std::string&, int) {
        std::cerr << "library_add: " << text << '\n';
        return win::IDOK;
    });
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::string error;
    std::unique_ptr<HOUSE3D::OgreEngine> engine;
    if (model) {
        // The mesh is read and rewritten by the engine, headless.
        engine = HOUSE3D::OgreEngine::startHeadless("library_add.log", error);
        if (!engine) {
            std::cerr << "library_add: the engine does not start: " << error << '\n';
            return 1;
        }
        request.scan = scanModelFolder(request.modelFolder);
        if (!request.scan.found()) {
            std::cerr << "library_add: 模型文件夹缺失必要资源！\n";
            return 1;
        }
    }
    // The table's console lines go to stderr: stdout carries only the result.
    std::fflush(stdout);
    const int out = ::dup(STDOUT_FILENO);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    folderMag::Instance().Init(".", "folderMag.dat");
    Tessel::ParseResourceCollection::setSearchFolders({folderMag::Instance().getFolder("resourcexml")});
    ResourceMag mag;
    std::fflush(stdout);
    if (out >= 0) {
        ::dup2(out, STDOUT_FILENO);
        ::close(out);
    }
    std::string name;
    const bool ok = model ? ResourceAdd::addFurniture(mag, request, writeLibraryThumbnail, name, error)
                          : ResourceAdd::addWallpaper(mag, request, writeLibraryThumbnail, name, error);
    if (!ok)
        return 1;
    std::cout << "added: " << name << '\n';
    return 0;
}
