// bench_bake_frontend [ROUNDS]: the program's bake against the baker's own tool,
// in the same run (the machine is shared). The tool's sample room (one 5 x 4 m
// room with a door and a window, a table, a box and a chest, one light under
// the ceiling) is put into the program's 3D scene: the house built from the
// same plan, the models made from the same meshes, the light a model with the
// light dialog's defaults. The bake dialog bakes it as "开始" does (Width 64,
// 3 threads, the dialog's defaults, seed 0): the front end collects the
// records and lights, the bake thread runs, progress comes to the UI thread
// over the bus, and at the end the light maps become textures and the front
// end swaps the models to their baked meshes and lights the house parts. The
// program's 3D view (1000 x 659) is asked to paint every 16 ms meanwhile, as
// when the user turns the camera, and the bus wakes it as in the program.
// `lightmap_bake OUT --threads 3 --width 64` runs as a child process just
// before and just after each round; every round bakes the room afresh.
// Prints per round:
//   program S s (texel pass T s) for N texels, ...; lightmap_bake A s / B s for M texels (texel pass ...)
//   ratio R (texel pass R2); frame gap G ms, frames F (median frame D ms); progress P messages/s
//   steps (s): program collect .. emission .. texels .. write .., end of bake to results shown ..; lightmap_bake ...
// where the ratio is seconds per texel of the program (from "开始" to the
// results shown) over the tool's (its mean), the frame gap the longest time
// between two frames the engine drew from "开始" to the first frame with the
// results, and the load average before and after. Needs an X display
// (xvfb-run). The first round of a run also pays the software renderer's
// compiling of shaders that a fresh cache folder does not hold yet.
#include "app/ui/BakeSetting.h"
#include "app/ui/CDomivoApp.h"
#include "app/ui/CDomivoView.h"
#include "bake/Lumivane.h"
#include "bake/sample/BakeSample.h"
#include "bake/sample/SampleMeshes.h"
#include "bus/MessageIds.h"
#include "bus/MessageService.h"
#include "bus/UiThreadWake.h"
#include "house3d/CHouse.h"
#include "platform/corelane/ICamera.h"
#include "platform/corelane/IEntity.h"
#include "platform/corelane/ISceneNode.h"
#include "plan2d/PlanModel.h"
#include "scene3d/BakeManager.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "scene3d/LightParam.h"
#include "scene3d/SceneSession.h"
#include "tests/support/TempFolder.h"

#include <OgreFrameListener.h>
#include <OgreMeshManager.h>
#include <OgreRoot.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return in ? one + " " + five + " " + fifteen : std::string("unknown");
}

struct ToolBake {
    double seconds = 0;
    double importSeconds = 0, emissionSeconds = 0, writeSeconds = 0;
    double texelSeconds = 0;
    unsigned long long texels = 0;
    bool ok = false;
};

ToolBake runTool(const std::string& out)
{
    ToolBake r;
    const std::string command = std::string("'") + LIGHTMAP_BAKE + "' '" + out + "' --threads 3 --width 64";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return r;
    char line[512];
    while (std::fgets(line, sizeof line, pipe)) {
        unsigned long long texels = 0;
        double import = 0, emission = 0, texelPass = 0, write = 0, total = 0;
        if (std::sscanf(line, "texels: %llu", &texels) == 1)
            r.texels = texels;
        if (std::sscanf(line, "seconds: import %lf emission %lf texels %lf write %lf total %lf", &import, &emission,
                        &texelPass, &write, &total) == 5) {
            r.seconds = total;
            r.importSeconds = import;
            r.emissionSeconds = emission;
            r.writeSeconds = write;
            r.texelSeconds = texelPass;
        }
    }
    r.ok = pclose(pipe) == 0 && r.texels > 0;
    std::filesystem::remove_all(out);
    return r;
}

// The sample's room in the program's scene, as the baker's tool builds it.
bool buildSampleRoom(I3DScene& scene, BakeManager& frontEnd, std::string& error)
{
    constexpr float m = PlanModel::kUnitsPerMetre;
    const HOUSE3D::GridPlanOptions o = bake::BakeSample::roomOptions();
    scene.buildHouseFromPlan(HOUSE3D::makeGrid(1, 1, o));
    if (!scene.house().house() || scene.house().house()->getRooms().empty()) {
        error = "no house";
        return false;
    }
    float floorY = 1e9f;
    for (const auto& room : scene.house().house()->getRooms())
        for (const HOUSE3D::Vec3& v : room.second->getFloor().getVertices())
            floorY = std::min(floorY, v.y);

    // The sample's models, made as the tool makes them.
    bake::makeSampleMaterial("sample/wood", 0.6f);
    bake::makeSampleMaterial("sample/box", 0.8f);
    const float top = 0.75f * m, leg = 0.05f * m, w = 1.2f * m / 2, d = 0.75f * m / 2;
    std::vector<bake::SampleBlock> table = {{{-w, top - 0.04f * m, -d}, {w, top, d}}};
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            const Ogre::Vector3 c(sx * (w - 2 * leg), 0, sz * (d - 2 * leg));
            table.push_back({{c.x - leg / 2, 0, c.z - leg / 2}, {c.x + leg / 2, top - 0.04f * m, c.z + leg / 2}});
        }
    if (!Ogre::MeshManager::getSingleton().resourceExists("table.mesh")) {
        bake::makeBlockMesh("table.mesh", table, "sample/wood");
        bake::makeBlockMesh("box.mesh", {{{-0.25f * m, 0, -0.25f * m}, {0.25f * m, 0.5f * m, 0.25f * m}}},
                            "sample/box");
        bake::makeBlockMesh("chest.mesh", {{{-0.3f * m, 0, -0.2f * m}, {0.3f * m, 0.4f * m, 0.2f * m}}},
                            "sample/box");
        bake::makeBlockMesh("lamp.mesh",
                            {{{-0.05f * m, -0.05f * m, -0.05f * m}, {0.05f * m, 0.05f * m, 0.05f * m}}}, "sample/box");
    }

    const yake::math::Vector3 centre(o.cellWidth / 2, floorY, o.cellDepth / 2);
    const float s = std::sqrt(0.5f);
    struct Place {
        const char* mesh;
        yake::math::Vector3 offset;
        yake::math::Quaternion orientation;
    };
    const Place places[] = {
        {"table.mesh", {-0.6f * m, 0, -0.3f * m}, {1, 0, 0, 0}},
        {"box.mesh", {1.3f * m, 0, 1.0f * m}, {1, 0, 0, 0}},
        {"chest.mesh", {1.4f * m, 0, -1.2f * m}, {s, 0, s, 0}},
        {"lamp.mesh", {0, o.height - 0.3f * m, 0}, {1, 0, 0, 0}},
    };
    for (const Place& p : places) {
        const int id = scene.createModelFromResource(p.mesh);
        if (id < 0) {
            error = std::string(p.mesh) + " cannot be made";
            return false;
        }
        scene.setModelPosition(id, centre + p.offset);
        scene.setModelOrientation(id, p.orientation);
        if (std::string(p.mesh) == "lamp.mesh") {
            auto* light = new LightParam; // the light dialog's defaults
            light->name = scene.getModelNode(id)->getName();
            frontEnd.setLightParam(light);
        }
    }
    // Inside the room, looking at its models and walls.
    yake::graphics::ICamera* camera = scene.getCamera();
    camera->setPosition(centre + yake::math::Vector3(1.5f * m, 1.6f * m, 1.6f * m));
    camera->lookAt(centre + yake::math::Vector3(-1.0f * m, 0.5f * m, -1.0f * m));
    scene.updateView(camera);
    return true;
}

// Times the frames the engine draws (not the paints that draw none).
class FrameClock : public Ogre::FrameListener
{
public:
    bool frameStarted(const Ogre::FrameEvent&) override
    {
        start_ = Clock::now();
        if (timing && last_ != Clock::time_point{})
            longestGap = std::max(longestGap, std::chrono::duration<double, std::milli>(start_ - last_).count());
        last_ = start_;
        return true;
    }
    bool frameEnded(const Ogre::FrameEvent&) override
    {
        if (timing)
            frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start_).count());
        return true;
    }
    void restart()
    {
        frameMs.clear();
        longestGap = 0;
        last_ = Clock::time_point{};
    }
    bool timing = false;
    double longestGap = 0;
    std::vector<double> frameMs;

private:
    Clock::time_point start_{}, last_{};
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 1;
    TempFolder work;
    std::filesystem::copy(NESTIVA_MEDIA, work.path(), std::filesystem::copy_options::recursive);
    // The program's 3D view, asked to paint every 16 ms (as when the user
    // turns the camera); the bus wakes it as the program's wake does.
    CDomivoView view(nullptr);
    view.resize(1000, 659);
    view.show();
    QCoreApplication::processEvents();
    SceneSession session;
    std::string error;
    if (!session.start(work.path(), GraphicsStart{}, error, &view)) {
        std::fprintf(stderr, "bench_bake_frontend: %s\n", error.c_str());
        return 1;
    }
    I3DScene& scene = session.scenes().get3DScene();
    MessageService& bus = *MessageService::getInstance();
    UiThreadWake wake(bus, &CDomivoApp::onBusWake);
    FrameClock frames;
    Ogre::Root::getSingleton().addFrameListener(&frames);
    auto paint = [&] { view.repaint(); };
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { view.update(); });
    ticker.start(16);

    auto* dialog = new BakeSetting(nullptr);
    bus.sendMessage(nullptr); // deferred subscriptions: the front end is made
    if (!dialog->frontEnd()) {
        std::fprintf(stderr, "bench_bake_frontend: no bake front end\n");
        return 1;
    }
    dialog->findChild<QComboBox*>(QString::number(BakeSetting::IDC_SIZE))->setCurrentIndex(2); // 64

    const std::string toolOut = work.path() + "/tool/";
    std::printf("load average before: %s\n", loadAverage().c_str());
    int failures = 0;
    for (int round = 0; round < rounds; ++round) {
        // Every round bakes the room afresh (a baked model would bake on its own coordinates).
        scene.clearScene();
        if (!buildSampleRoom(scene, *dialog->frontEnd(), error)) {
            std::fprintf(stderr, "bench_bake_frontend: %s\n", error.c_str());
            return 1;
        }
        for (int i = 0; i < 10; ++i)
            paint();
        const ToolBake before = runTool(toolOut);
        frames.restart();
        frames.timing = true;
        const Clock::time_point start = Clock::now();
        dialog->OnStart();
        const double collectSeconds = secondsSince(start);
        Clock::time_point bakeOver{};
        MessageService::getInstance()->registerHandler(MSG_BAKE_OVER, MessageService::ownerOf(&bakeOver), [&](MessagePtr) {
            if (bakeOver == Clock::time_point{})
                bakeOver = Clock::now();
            return 1;
        });
        QElapsedTimer limit;
        limit.start();
        while ((dialog->baking() || dialog->statusText() != "100%") && limit.elapsed() < 600000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double seconds = secondsSince(start);
        const double showSeconds = bakeOver == Clock::time_point{} ? -1 : secondsSince(bakeOver);
        MessageService::getInstance()->unregisterHandler(MSG_BAKE_OVER, &bakeOver);
        // The frame after the swap closes the last gap.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        paint();
        frames.timing = false;
        const ToolBake after = runTool(toolOut);

        const bake::Lumivane::Statistics& st = bake::Lumivane::getSingleton().statistics();
        std::size_t swapped = 0;
        for (yake::graphics::IEntity* e : scene.registeredEntities())
            if (e->isBaked())
                ++swapped;
        std::vector<double> sorted = frames.frameMs;
        std::sort(sorted.begin(), sorted.end());
        const double median = sorted.empty() ? 0 : sorted[sorted.size() / 2];
        const double toolSeconds = (before.seconds + after.seconds) / 2;
        const double toolTexel = (before.texelSeconds + after.texelSeconds) / 2;
        const auto per = [](double s, unsigned long long n) { return n ? s / static_cast<double>(n) : 0.0; };
        const double ratio = per(toolSeconds, before.texels) > 0 ? per(seconds, st.texels) / per(toolSeconds, before.texels) : -1;
        const double texelRatio =
            per(toolTexel, before.texels) > 0 ? per(st.texelSeconds, st.texels) / per(toolTexel, before.texels) : -1;
        const bool ok = before.ok && after.ok && !st.stopped && st.mapsFailed == 0 && dialog->statusText() == "100%";
        failures += ok ? 0 : 1;
        std::printf("round %d: program %.2f s (texel pass %.2f s) for %llu texels, %d maps, %zu models swapped; "
                    "lightmap_bake %.2f s / %.2f s for %llu texels (texel pass %.2f s / %.2f s)\n",
                    round + 1, seconds, st.texelSeconds, st.texels, st.mapsWritten, swapped, before.seconds,
                    after.seconds, before.texels, before.texelSeconds, after.texelSeconds);
        std::printf("round %d: ratio %.2f (texel pass %.2f); frame gap %.0f ms, frames %zu (median frame %.1f ms); "
                    "progress %.1f messages/s%s\n",
                    round + 1, ratio, texelRatio, frames.longestGap, frames.frameMs.size(), median,
                    static_cast<double>(dialog->progressBatches()) / std::max(seconds, 0.001), ok ? "" : " FAILED");
        std::printf("round %d: steps (s): program collect %.2f emission %.2f texels %.2f write %.2f, end of bake to "
                    "results shown %.2f; lightmap_bake import %.2f emission %.2f texels %.2f write %.2f\n",
                    round + 1, collectSeconds, st.emissionSeconds, st.texelSeconds, st.writeSeconds, showSeconds,
                    before.importSeconds, before.emissionSeconds, before.texelSeconds, before.writeSeconds);
        std::fflush(stdout);
    }
    std::printf("load average after: %s\n", loadAverage().c_str());
    ticker.stop();
    Ogre::Root::getSingleton().removeFrameListener(&frames);
    delete dialog;
    return failures ? 1 : 0;
}
