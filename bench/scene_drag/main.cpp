// bench_scene_drag [WORKFOLDER]: the 3D interaction's cost with 10, 100 and
// 400 models of the sample library in a house, on an offscreen 1000x659 view
// (needs an X display). The house is a grid plan of 3 m rooms, four models
// to a room, built into the scene as the build command does; its walls,
// floors and ceilings collide, are culled and drawn with the models. For
// each count, in the same run: ms per pick, per drag step (the move, the
// collision query with the house's judgement of wall contacts, markers and
// shadow, one frame) and per bare frame of the same scene, and the ratios
// drag step / frame and interaction (step without its frame) / frame. The
// load average is printed before and after (the machine may be shared).
// The working folder defaults to the source tree's media/.

#include "house3d/CHouse.h"
#include "house3d/GridPlan.h"
#include "platform/corelane/ICamera.h"
#include "platform/corelane/ISceneNode.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "scene3d/SceneSession.h"
#include "scene3d/shadow/SceneNodeShadow.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    in >> one >> five >> fifteen;
    return in ? one + " " + five + " " + fifteen : std::string("unknown");
}

// Small enough for four to a 3 m room without touching.
const char* const kModels[] = {"nestiva_coffeetable.mesh", "nestiva_diningchair.mesh", "nestiva_nightstand.mesh",
                               "nestiva_floorlamp.mesh"};
constexpr float kCell = 300; // the grid's room size in scene units

} // namespace

int main(int argc, char** argv)
{
    const std::string work = argc > 1 ? argv[1] : NESTIVA_MEDIA;
    SceneSession session;
    std::string error;
    if (!session.start(work, GraphicsStart{"WrapOgre", "", "offscreen", 1000, 659}, error)) {
        std::fprintf(stderr, "bench_scene_drag: %s\n", error.c_str());
        return 1;
    }
    I3DScene& scene = session.scenes().get3DScene();
    SceneNodeShadow shadow;
    shadow.attach(scene);
    std::printf("load average before: %s\n", loadAverage().c_str());
    std::printf("models  rooms  parts  pick_ms  move_ms  after_ms  frame_in_step_ms  step_ms  bare_frame_ms  "
                "step/frame  interaction/frame  contacts\n");
    for (int count : {10, 100, 400}) {
        scene.clearScene();
        // Four models to a room on a grid of rooms as square as it goes.
        const int rooms = (count + 3) / 4;
        const int rows = std::max(1, static_cast<int>(std::floor(std::sqrt(static_cast<double>(rooms)))));
        const int cols = (rooms + rows - 1) / rows;
        scene.buildHouseFromPlan(HOUSE3D::makeGrid(rows, cols));
        if (!scene.house().house()) {
            std::fprintf(stderr, "bench_scene_drag: no house from a %dx%d grid\n", rows, cols);
            return 1;
        }
        const std::size_t parts = scene.house().table().parts().size();
        std::vector<int> ids;
        for (int i = 0; i < count; ++i) {
            const int id = scene.createModelFromResource(kModels[i % 4]);
            if (id < 0) {
                std::fprintf(stderr, "bench_scene_drag: %s cannot be made\n", kModels[i % 4]);
                return 1;
            }
            const int room = i / 4, slot = i % 4;
            const float x = (static_cast<float>(room % cols) + 0.5f) * kCell + (slot % 2 ? 70.0f : -70.0f);
            const float z = (static_cast<float>(room / cols) + 0.5f) * kCell + (slot / 2 ? 70.0f : -70.0f);
            scene.setModelPosition(id, yake::math::Vector3(x, 1, z));
            ids.push_back(id);
        }
        // Looking steeply down on a model of a middle room, over the walls.
        yake::graphics::ICamera* camera = scene.getCamera();
        const float reach = static_cast<float>(std::max(rows, cols)) * kCell;
        const int middleRoom = (rows / 2) * cols + cols / 2;
        const int middle = std::min(count - 1, middleRoom * 4);
        yake::math::Vector3 target;
        scene.getModelPosition(ids[static_cast<std::size_t>(middle)], target);
        target.y += 30;
        camera->setPosition(target + yake::math::Vector3(0, 400 + reach * 1.1f, 150 + reach * 0.3f));
        camera->lookAt(target);
        scene.updateView(camera);
        scene.renderFrame();

        const int rounds = 100;
        auto t = Clock::now();
        int picked = -1;
        for (int i = 0; i < rounds; ++i)
            picked = scene.pickModel(500, 330);
        const double pick = msSince(t) / rounds;
        if (picked < 0 || scene.isHousePart(picked)) {
            std::fprintf(stderr, "bench_scene_drag: no model under the view's centre with %d models\n", count);
            return 1;
        }
        yake::graphics::ISceneNode* node = scene.getModelNode(picked);
        double move = 0, after = 0, frame = 0;
        int contacts = 0;
        for (int i = 0; i < rounds; ++i) {
            const int x = 500 + (i % 2 ? 40 : -40);
            t = Clock::now();
            scene.dragModelUnderCursor(picked, x, 330, false);
            move += msSince(t);
            t = Clock::now();
            scene.afterModelMoved(node);
            after += msSince(t);
            t = Clock::now();
            scene.renderFrame();
            frame += msSince(t);
            contacts += scene.lastContactCount();
        }
        move /= rounds;
        after /= rounds;
        frame /= rounds;
        t = Clock::now();
        for (int i = 0; i < rounds; ++i)
            scene.renderFrame();
        const double bare = msSince(t) / rounds;
        const double step = move + after + frame;
        std::printf("%6d  %5d  %5zu  %7.3f  %7.3f  %8.3f  %16.3f  %7.3f  %13.3f  %10.2f  %17.2f  %8.2f\n", count,
                    rows * cols, parts, pick, move, after, frame, step, bare, step / bare, (move + after) / bare,
                    static_cast<double>(contacts) / rounds);
    }
    std::printf("load average after: %s\n", loadAverage().c_str());
    shadow.detach();
    return 0;
}
