// bench_scene_drag [WORKFOLDER]: the 3D interaction's cost with 10, 100 and
// 400 models of the sample library on a floor grid, on an offscreen
// 1000x659 view (needs an X display). For each count, in the same run:
// ms per pick, per drag step (the move, the collision query with markers
// and shadow, one frame) and per bare frame of the same scene, and the
// ratios drag step / frame and interaction (step without its frame) / frame.
// The working folder defaults to the source tree's media/.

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
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

const char* const kModels[] = {"nestiva_sofa3.mesh", "nestiva_coffeetable.mesh", "nestiva_diningchair.mesh",
                               "nestiva_nightstand.mesh", "nestiva_floorlamp.mesh", "nestiva_desk.mesh"};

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
    std::printf("models  pick_ms  move_ms  after_ms  frame_in_step_ms  step_ms  bare_frame_ms  step/frame  "
                "interaction/frame\n");
    for (int count : {10, 100, 400}) {
        scene.clearScene();
        const int side = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
        const float spacing = 160;
        std::vector<int> ids;
        for (int i = 0; i < count; ++i) {
            const int id = scene.createModelFromResource(kModels[i % 6]);
            if (id < 0) {
                std::fprintf(stderr, "bench_scene_drag: %s cannot be made\n", kModels[i % 6]);
                return 1;
            }
            const float x = (static_cast<float>(i % side) - static_cast<float>(side - 1) / 2) * spacing;
            const float z = (static_cast<float>(i / side) - static_cast<float>(side - 1) / 2) * spacing;
            scene.setModelPosition(id, yake::math::Vector3(x, 1, z));
            ids.push_back(id);
        }
        yake::graphics::ICamera* camera = scene.getCamera();
        const float reach = static_cast<float>(side) * spacing;
        // The view's centre on a model near the middle of the grid.
        const int middle = std::min(count - 1, (side / 2) * side + side / 2);
        yake::math::Vector3 target;
        scene.getModelPosition(ids[static_cast<std::size_t>(middle)], target);
        target.y += 30;
        camera->setPosition(target + yake::math::Vector3(0, reach * 0.9f, reach * 0.9f));
        camera->lookAt(target);
        scene.updateView(camera);
        scene.renderFrame();

        const int rounds = 100;
        auto t = Clock::now();
        int picked = -1;
        for (int i = 0; i < rounds; ++i)
            picked = scene.pickModel(500, 330);
        const double pick = msSince(t) / rounds;
        if (picked < 0) {
            std::fprintf(stderr, "bench_scene_drag: nothing under the view's centre with %d models\n", count);
            return 1;
        }
        yake::graphics::ISceneNode* node = scene.getModelNode(picked);
        double move = 0, after = 0, frame = 0;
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
        }
        move /= rounds;
        after /= rounds;
        frame /= rounds;
        t = Clock::now();
        for (int i = 0; i < rounds; ++i)
            scene.renderFrame();
        const double bare = msSince(t) / rounds;
        const double step = move + after + frame;
        std::printf("%6d  %7.3f  %7.3f  %8.3f  %16.3f  %7.3f  %13.3f  %10.2f  %17.2f\n", count, pick, move, after,
                    frame, step, bare, step / bare, (move + after) / bare);
    }
    shadow.detach();
    return 0;
}
