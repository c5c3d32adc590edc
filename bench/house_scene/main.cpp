// The house in the 3D scene, offscreen (needs an X display): grid plans of
// 10, 100 and 400 rooms. Prints per size the milliseconds from the build
// command to the first rendered frame, the rebuild after one wall moved, the
// house's mesh data alone (no engine) in the same run with the ratio of the
// scene build to it, and the per-frame culling pass in microseconds. The
// rebuild's first steps are timed once more on their own: the old house's
// parts taken out of the scene and the collision world ("removal ms"), and
// its engine meshes and materials removed ("old mesh ms").
#include "house3d/CHouse.h"
#include "house3d/GridPlan.h"
#include "plan2d/WallOutline.h"
#include "platform/corelane/ICamera.h"
#include "platform/win/MessageBox.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "scene3d/SceneSession.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

constexpr float kCellSize = 300.0f; // the grid's default cell

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double meshDataMs(const PlanModel& plan)
{
    const auto start = Clock::now();
    HOUSE3D::CHouse house(plan, plan.outlines());
    house.buildFromPlan();
    return msSince(start);
}

} // namespace

int main()
{
    win::setMessageBoxFunction([](const std::string&, const std::string&, int) { return win::IDOK; });
    std::string folder = (std::filesystem::temp_directory_path() / "bench_house_scene-XXXXXX").string();
    if (!mkdtemp(folder.data())) {
        std::fprintf(stderr, "bench_house_scene: no temporary folder\n");
        return 1;
    }
    std::filesystem::copy(NESTIVA_MEDIA_DIR, folder, std::filesystem::copy_options::recursive);
    int status = 0;
    {
        SceneSession session;
        std::string error;
        if (!session.start(folder, GraphicsStart{"WrapOgre", "", "offscreen", 1000, 659}, error)) {
            std::fprintf(stderr, "bench_house_scene: %s\n", error.c_str());
            status = 1;
        } else {
            I3DScene& scene = session.scenes().get3DScene();
            const int grids[][2] = {{2, 5}, {10, 10}, {20, 20}};
            std::printf("%6s %8s %10s %12s %12s %12s %12s %8s %14s\n", "rooms", "parts", "build ms", "rebuild ms",
                        "removal ms", "old mesh ms", "meshes ms", "ratio", "culling us");
            for (const auto& g : grids) {
                PlanModel plan = HOUSE3D::makeGrid(g[0], g[1]);
                if (yake::graphics::ICamera* camera = scene.getCamera()) {
                    camera->setPosition({g[1] * kCellSize * 0.5f, g[0] * kCellSize * 2.0f + 2000, g[0] * kCellSize * 2.0f});
                    camera->lookAt({g[1] * kCellSize * 0.5f, 0, g[0] * kCellSize * 0.5f});
                }
                auto start = Clock::now();
                scene.buildHouseFromPlan(plan);
                scene.renderFrame();
                const double build = msSince(start);
                const std::size_t rooms = scene.house().house() ? scene.house().house()->getRooms().size() : 0;

                // One wall moved: its first corner 20 units along x.
                PlanModel moved = plan;
                const int wall = g[0] * g[1] / 2;
                const PlanCorner first = moved.firstCorner(wall);
                moved.moveFirstCornerTo(wall, first.x + 20.0f, first.y);
                rebuildWallOutlines(moved);
                start = Clock::now();
                scene.buildHouseFromPlan(moved);
                scene.renderFrame();
                const double rebuild = msSince(start);
                const std::size_t parts = scene.house().table().parts().size();

                // The removal alone: the parts of the moved house taken out.
                start = Clock::now();
                scene.removeHouseParts();
                const double removal = msSince(start);
                start = Clock::now();
                scene.house().clearHouse();
                const double oldMeshes = msSince(start);
                scene.buildHouseFromPlan(moved);
                scene.renderFrame();

                const double meshes = meshDataMs(plan);
                I3DHouseMag& house = scene.house();
                const int frames = 2000;
                start = Clock::now();
                for (int i = 0; i < frames; ++i)
                    house.updateVisibility(scene.getCamera());
                const double culling = msSince(start) * 1000.0 / frames;
                std::printf("%6zu %8zu %10.1f %12.1f %12.1f %12.1f %12.1f %8.2f %14.2f\n", rooms, parts, build,
                            rebuild, removal, oldMeshes, meshes, meshes > 0 ? build / meshes : 0.0, culling);
            }
            scene.clearScene();
        }
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return status;
}
