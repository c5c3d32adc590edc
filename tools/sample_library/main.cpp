// nestiva_library_gen: writes the sample library into a working folder.
//   nestiva_library_gen WORKFOLDER
//       writes the models, wallpapers, floors and the flat into the library
//       folders named by WORKFOLDER/folderMag.dat, and relation.txt and
//       resourceMag.txt afresh; the last line counts what was written.
//   nestiva_library_gen --model-folder SLUG FOLDER
//       writes one model as a user has it before adding it: mesh, material
//       script, textures and a preview picture in one folder.
// The output is the same on every run. Exit 0 on success, 1 on a failure
// (the reason on stderr), 2 for bad arguments.
#include "house3d/ogre/OgreEngine.h"
#include "tools/sample_library/SampleLibraryWriter.h"

#include <QGuiApplication>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    const bool oneModel = args.size() == 3 && args[0] == "--model-folder";
    if (!oneModel && (args.size() != 1 || args[0].compare(0, 2, "--") == 0)) {
        std::fprintf(stderr, "usage: nestiva_library_gen WORKFOLDER\n"
                             "       nestiva_library_gen --model-folder SLUG FOLDER\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::string error;
    // Meshes are written by the engine without a render system.
    const std::unique_ptr<HOUSE3D::OgreEngine> engine =
        HOUSE3D::OgreEngine::startHeadless("nestiva_library_gen.log", error);
    if (!engine) {
        std::fprintf(stderr, "nestiva_library_gen: the engine does not start: %s\n", error.c_str());
        return 1;
    }
    if (oneModel) {
        if (!SampleLibraryWriter::writeModelFolder(args[1], args[2], error)) {
            std::fprintf(stderr, "nestiva_library_gen: %s\n", error.c_str());
            return 1;
        }
        return 0;
    }
    SampleLibraryWriter writer(args[0]);
    if (!writer.run(error)) {
        std::fprintf(stderr, "nestiva_library_gen: %s\n", error.c_str());
        return 1;
    }
    std::printf("sample library: %d models, %d wallpapers, %d floors, %d plan\n", writer.models(), writer.wallpapers(),
                writer.floors(), writer.plans());
    return 0;
}
