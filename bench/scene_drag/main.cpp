// bench_scene_drag [WORKFOLDER]: the 3D interaction's cost with 10, 100 and
// 400 models of the sample library in a house, on an offscreen 1000x659 view
// (needs an X display). The house is a grid plan of 3 m rooms, four models
// to a room, then the sample flat of the working folder with the models on
// a square grid over its floors, built into the scene as the build command
// does; its walls, floors and ceilings collide, are culled and drawn (the
// floors reflect) with the models. For
// each count, in the same run: ms per pick, per drag step (the move, the
// collision query with the house's judgement of wall contacts, markers and
// shadow, one frame) and per bare frame of the same scene, and the ratios
// drag step / frame and interaction (step without its frame) / frame. The
// load average is printed before and after (the machine may be shared).
// The working folder defaults to the source tree's media/.

#include "house3d/CHouse.h"
#include "house3d/GridPlan.h"
#include "plan2d/PlanModel.h"
#include "plan2d/doc/I2DScene.h"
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
    // The sample flat's plan, for its rows.
    PlanModel flat;
    const bool haveFlat = session.scenes().openPlanFile("nestiva_flat.2dhouse") &&
                          session.scenes().get2DScene().document().planForHouse(flat);
    if (!haveFlat)
        std::fprintf(stderr, "bench_scene_drag: no sample flat in %s: its rows are left out\n", work.c_str());
    std::printf("house  models  rooms  parts  pick_ms  move_ms  after_ms  frame_in_step_ms  step_ms  bare_frame_ms  "
                "step/frame  interaction/frame  contacts\n");
    for (const bool inFlat : {false, true}) {
        if (inFlat && !haveFlat)
            continue;
        for (int count : {10, 100, 400}) {
            scene.clearScene();
            std::vector<yake::math::Vector3> places;
            float reach = 0;
            if (inFlat) {
                // The flat's rooms, the models on a square grid over their floors.
                scene.buildHouseFromPlan(flat);
                float lo[2] = {1e9f, 1e9f}, hi[2] = {-1e9f, -1e9f};
                if (scene.house().house())
                    for (const auto& room : scene.house().house()->getRooms())
                        for (const HOUSE3D::Vec3& v : room.second->getFloor().getVertices()) {
                            lo[0] = std::min(lo[0], v.x), lo[1] = std::min(lo[1], v.z);
                            hi[0] = std::max(hi[0], v.x), hi[1] = std::max(hi[1], v.z);
                        }
                const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
                for (int i = 0; i < count; ++i)
                    places.emplace_back(lo[0] + (hi[0] - lo[0]) * (static_cast<float>(i % side) + 0.5f) / side, 1.0f,
                                        lo[1] + (hi[1] - lo[1]) * (static_cast<float>(i / side) + 0.5f) / side);
                reach = std::max(hi[0] - lo[0], hi[1] - lo[1]);
            } else {
                // Four models to a room on a grid of rooms as square as it goes.
                const int rooms = (count + 3) / 4;
                const int rows = std::max(1, static_cast<int>(std::floor(std::sqrt(static_cast<double>(rooms)))));
                const int cols = (rooms + rows - 1) / rows;
                scene.buildHouseFromPlan(HOUSE3D::makeGrid(rows, cols));
                for (int i = 0; i < count; ++i) {
                    const int room = i / 4, slot = i % 4;
                    places.emplace_back((static_cast<float>(room % cols) + 0.5f) * kCell + (slot % 2 ? 70.0f : -70.0f),
                                        1.0f,
                                        (static_cast<float>(room / cols) + 0.5f) * kCell + (slot / 2 ? 70.0f : -70.0f));
                }
                reach = static_cast<float>(std::max(rows, cols)) * kCell;
            }
            if (!scene.house().house()) {
                std::fprintf(stderr, "bench_scene_drag: no house for %d models\n", count);
                return 1;
            }
            const std::size_t rooms = scene.house().house()->getRooms().size();
            const std::size_t parts = scene.house().table().parts().size();
            std::vector<int> ids;
            for (int i = 0; i < count; ++i) {
                const int id = scene.createModelFromResource(kModels[i % 4]);
                if (id < 0) {
                    std::fprintf(stderr, "bench_scene_drag: %s cannot be made\n", kModels[i % 4]);
                    return 1;
                }
                scene.setModelPosition(id, places[static_cast<std::size_t>(i)]);
                ids.push_back(id);
            }
            // Looking steeply down, over the walls, on the model nearest the house's middle.
            yake::math::Vector3 middle(0, 0, 0);
            for (const yake::math::Vector3& p : places)
                middle += p;
            middle = middle / static_cast<float>(places.size());
            std::size_t nearest = 0;
            for (std::size_t i = 1; i < places.size(); ++i)
                if ((places[i] - middle).length() < (places[nearest] - middle).length())
                    nearest = i;
            yake::graphics::ICamera* camera = scene.getCamera();
            yake::math::Vector3 target;
            scene.getModelPosition(ids[nearest], target);
            target.y += 30;
            camera->setPosition(target + yake::math::Vector3(0, 400 + reach * 1.1f, 150 + reach * 0.3f));
            camera->lookAt(target);
            scene.updateView(camera);
            scene.renderFrame();

            // A pixel near the view's centre with a model under it (crowded
            // models may stand in a wall there).
            int px = 500, py = 330;
            for (int r = 0; r < 100; r += 10) {
                const int id = scene.pickModel(500 + r, 330 + r / 2);
                if (id >= 0 && !scene.isHousePart(id)) {
                    px = 500 + r;
                    py = 330 + r / 2;
                    break;
                }
            }
            const int rounds = 100;
            auto t = Clock::now();
            int picked = -1;
            for (int i = 0; i < rounds; ++i)
                picked = scene.pickModel(px, py);
            const double pick = msSince(t) / rounds;
            if (picked < 0 || scene.isHousePart(picked)) {
                std::fprintf(stderr, "bench_scene_drag: no model under the view's centre with %d models\n", count);
                return 1;
            }
            yake::graphics::ISceneNode* node = scene.getModelNode(picked);
            double move = 0, after = 0, frame = 0;
            int contacts = 0;
            for (int i = 0; i < rounds; ++i) {
                const int x = px + (i % 2 ? 40 : -40);
                t = Clock::now();
                scene.dragModelUnderCursor(picked, x, py, false);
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
            std::printf("%5s  %6d  %5zu  %5zu  %7.3f  %7.3f  %8.3f  %16.3f  %7.3f  %13.3f  %10.2f  %17.2f  %8.2f\n",
                        inFlat ? "flat" : "grid", count, rooms, parts, pick, move, after, frame, step, bare,
                        step / bare, (move + after) / bare, static_cast<double>(contacts) / rounds);
        }
    }
    std::printf("load average after: %s\n", loadAverage().c_str());
    shadow.detach();
    return 0;
}
