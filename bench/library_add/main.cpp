// bench_library_add: 200 furniture models (mesh, script, two textures,
// preview each) added one after another through the add operation into one
// working folder (a copy of media/), against one `cp` process per model
// copying the same five files, in the same run.
//   adds 200: ours A ms/add cp B ms/add ratio R
//   first 10: F ms/add last 10: L ms/add
#include "folders/folderMag.h"
#include "house3d/ogre/OgreEngine.h"
#include "platform/tessel/ParseResourceCollection.h"
#include "platform/win/MessageBox.h"
#include "resource_library/ResourceMag.h"
#include "resource_library/add/LibraryThumbnail.h"
#include "resource_library/add/ResourceAdd.h"

#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Turns a clock duration into fractional milliseconds.
double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

}  // namespace

int main(int argc, char** argv)
{
    // The first-10 and last-10 averages below need kModels to be at least 10.
    constexpr int kModels = 200;
    // The platform must be set before QGuiApplication is constructed, so that no display is
    // needed.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The process id in the name keeps simultaneous runs apart.
    const fs::path root = fs::temp_directory_path() / ("bench_library_add_" + std::to_string(::getpid()));
    const fs::path work = root / "work";
    const fs::path model = root / "model";
    fs::create_directories(root);
    // Adds write into work, a fresh recursive copy of the media folder, so the source folder is
    // left as it was.
    fs::copy(NESTIVA_MEDIA_DIR, work, fs::copy_options::recursive);
    // The generator writes the sofa3 model folder. Its output is discarded, and a nonzero exit
    // aborts.
    if (std::system((std::string(LIBRARY_GEN) + " --model-folder sofa3 " + model.string() + " >/dev/null 2>&1").c_str()) != 0) {
        std::fprintf(stderr, "bench_library_add: the model folder cannot be made\n");
        return 1;
    }
    std::string error;
    auto engine = HOUSE3D::OgreEngine::startHeadless("bench_library_add.log", error);
    if (!engine) {
        std::fprintf(stderr, "bench_library_add: the engine does not start: %s\n", error.c_str());
        return 1;
    }
    // Every message box is answered IDOK and its text is printed to stderr, so the run never waits
    // for input.
    win::setMessageBoxFunction([](const std::string& text, const std::string&, int) {
        std::fprintf(stderr, "bench_library_add: %s\n", text.c_str());
        return win::IDOK;
    });
    // folderMag is initialised from work, and the search folders are set, before ResourceMag is
    // constructed.
    fs::current_path(work);
    folderMag::Instance().Init(work.string(), "folderMag.dat");
    Tessel::ParseResourceCollection::setSearchFolders({folderMag::Instance().getFolder("resourcexml")});
    ResourceMag mag;

    // One request is reused for every add. The folder scan runs once here, outside the timing.
    AddRequest request;
    request.chosenFile = "nestiva_sofa3.mesh";
    request.modelFolder = model.string();
    request.scan = scanModelFolder(model.string());
    request.previewPath = (model / "nestiva_sofa3_preview.jpeg").string();
    request.caption = "bench";
    request.categoryId = 1;

    std::vector<double> each;
    const auto start = Clock::now();
    // Each add is timed on its own as well as in the total. A failure aborts and reports its
    // index.
    for (int i = 0; i < kModels; ++i) {
        const auto t0 = Clock::now();
        std::string name;
        if (!ResourceAdd::addFurniture(mag, request, writeLibraryThumbnail, name, error)) {
            std::fprintf(stderr, "bench_library_add: add %d failed: %s\n", i, error.c_str());
            return 1;
        }
        each.push_back(ms(Clock::now() - t0));
    }
    const double ours = ms(Clock::now() - start) / kModels;

    const fs::path copies = root / "copies";
    // Each path starts with a space, so "cp" + files + " " + target forms the command line. The
    // paths are not quoted.
    const std::string files = " " + (model / "nestiva_sofa3.mesh").string() + " " + (model / "nestiva_sofa3.material").string() +
                              " " + (model / "nestiva_sofa3_fabric.jpg").string() + " " +
                              (model / "nestiva_sofa3_legs.jpg").string() + " " +
                              (model / "nestiva_sofa3_preview.jpeg").string();
    const auto cpStart = Clock::now();
    // One cp process runs per model, each into its own numbered folder. Creating that folder
    // counts in the timing.
    for (int i = 0; i < kModels; ++i) {
        const fs::path target = copies / std::to_string(i);
        fs::create_directories(target);
        if (std::system(("cp" + files + " " + target.string()).c_str()) != 0) {
            std::fprintf(stderr, "bench_library_add: cp failed\n");
            return 1;
        }
    }
    const double cp = ms(Clock::now() - cpStart) / kModels;

    // Comparing these averages shows whether adds slow down as the working folder fills.
    double first = 0, last = 0;
    for (int i = 0; i < 10; ++i) {
        first += each[i] / 10;
        last += each[kModels - 10 + i] / 10;
    }
    std::printf("adds %d: ours %.2f ms/add cp %.2f ms/add ratio %.2f\n", kModels, ours, cp, ours / cp);
    std::printf("first 10: %.2f ms/add last 10: %.2f ms/add\n", first, last);
    engine.reset();
    std::error_code ec;
    // Moving out of root before removing it means the process no longer works inside the folder
    // being deleted.
    fs::current_path(root.parent_path(), ec);
    fs::remove_all(root, ec);
    return 0;
}
