// house_view PLAN.txt OUT.png [--scene SCENE.xml] [--eye X,Y,Z] [--at X,Y,Z]
//            [--texture PICTURE] [--reflect F]
// Builds the house of a plan file (with --scene, from that scene's house
// description) in the 3D scene on the graphics plug-in, puts PICTURE on every
// floor and wall face, sets the reflection factor, runs one visibility pass
// and renders a 1000x659 PNG offscreen (needs an X display). The default
// camera stands above and outside the house's bounds, looking at its centre.
// The working folder (textures, materials, configuration) is a temporary
// copy of $NESTIVA_WORKFOLDER, else of the source tree's media folder.
// Prints "rooms: N", "parts: P", "picks: K", "hidden: H", "png: OUT.png WxH".
// Exit 0 done, 1 unreadable input or the PNG not written, 2 bad arguments.

#include "house3d/CHouse.h"
#include "house3d/CWallMesh.h"
#include "house3d/HousePartTable.h"
#include "plan2d/PlanFile.h"
#include "plan2d/PlanModel.h"
#include "plan2d/WallOutline.h"
#include "platform/corelane/ICamera.h"
#include "platform/corelane/IWorld.h"
#include "platform/tessel/HouseSceneInfo.h"
#include "platform/tessel/SerializeScene.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "scene3d/SceneSession.h"

#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: house_view PLAN.txt OUT.png [--scene SCENE.xml] [--eye X,Y,Z] [--at X,Y,Z] "
                         "[--texture PICTURE] [--reflect F]\n");
    return 2;
}

bool parseVector(const char* text, yake::math::Vector3& v)
{
    char rest = 0;
    return std::sscanf(text, "%f,%f,%f%c", &v.x, &v.y, &v.z, &rest) == 3 && std::isfinite(v.x) &&
           std::isfinite(v.y) && std::isfinite(v.z);
}

std::string absolute(const std::string& path)
{
    std::error_code ec;
    const auto p = std::filesystem::absolute(path, ec);
    return ec ? path : p.string();
}

// A copy of a working folder in a fresh temporary folder, removed at the end.
struct TemporaryCopy {
    std::string path;
    explicit TemporaryCopy(const std::string& source)
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "house_view-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            return;
        std::error_code ec;
        std::filesystem::copy(source, pattern, std::filesystem::copy_options::recursive, ec);
        if (ec) {
            std::filesystem::remove_all(pattern, ec);
            return;
        }
        path = pattern;
    }
    ~TemporaryCopy()
    {
        std::error_code ec;
        if (!path.empty())
            std::filesystem::remove_all(path, ec);
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    const std::string planPath = absolute(argv[1]);
    const std::string out = absolute(argv[2]);
    std::string scenePath, texture;
    yake::math::Vector3 eye, at;
    bool hasEye = false, hasAt = false, hasReflect = false;
    float reflect = 0.5f;
    for (int i = 3; i < argc; i += 2) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return usage();
        const char* value = argv[i + 1];
        if (option == "--scene")
            scenePath = absolute(value);
        else if (option == "--texture")
            texture = absolute(value);
        else if (option == "--eye")
            hasEye = parseVector(value, eye) || (std::exit(usage()), false);
        else if (option == "--at")
            hasAt = parseVector(value, at) || (std::exit(usage()), false);
        else if (option == "--reflect") {
            char rest = 0;
            if (std::sscanf(value, "%f%c", &reflect, &rest) != 1 || !std::isfinite(reflect))
                return usage();
            hasReflect = true;
        } else
            return usage();
    }
    if (out.size() < 5 || out.substr(out.size() - 4) != ".png")
        return usage();

    PlanModel plan;
    PlanReadResult detail;
    if (!loadPlanFile(plan, planPath, &detail)) {
        std::fprintf(stderr, "house_view: cannot read %s (line %d: %s)\n", planPath.c_str(), detail.line,
                     detail.message.c_str());
        return 1;
    }
    rebuildWallOutlines(plan);
    Tessel::HouseSceneInfo stored;
    if (!scenePath.empty()) {
        Tessel::SerializeScene scene(scenePath);
        if (!std::filesystem::is_regular_file(scenePath) || !scene.parse() || !scene.getHouseSceneInfo(stored)) {
            std::fprintf(stderr, "house_view: %s: no readable house description\n", scenePath.c_str());
            return 1;
        }
    }

    const char* work = std::getenv("NESTIVA_WORKFOLDER");
    const TemporaryCopy folder(work && *work ? work : NESTIVA_MEDIA_DIR);
    if (folder.path.empty()) {
        std::fprintf(stderr, "house_view: the working folder cannot be copied\n");
        return 1;
    }
    SceneSession session;
    std::string error;
    if (!session.start(folder.path, GraphicsStart{"WrapOgre", "", "offscreen", 1000, 659}, error)) {
        std::fprintf(stderr, "house_view: %s\n", error.c_str());
        return 1;
    }
    I3DScene& scene = session.scenes().get3DScene();
    if (scenePath.empty())
        scene.buildHouseFromPlan(plan);
    else
        scene.buildHouseFromScene(stored);
    I3DHouseMag& house = scene.house();
    if (!texture.empty()) {
        const std::string name = std::filesystem::path(texture).filename().string();
        // The picture is found by name in the working folder's texture folder.
        std::error_code ec;
        std::filesystem::copy_file(texture, "texture/" + name, std::filesystem::copy_options::skip_existing, ec);
        for (const auto& [partName, part] : house.table().parts()) {
            const int kind = house.table().picks()[std::size_t(part.pickId)].kind;
            if (kind == HOUSE3D::PickInfo::kFloor || dynamic_cast<HOUSE3D::CWallMesh*>(part.mesh))
                house.setPartTexture(partName, name);
        }
    }
    if (hasReflect)
        house.setReflectionFactor(reflect);

    yake::graphics::ICamera* camera = scene.getCamera();
    yake::math::Vector3 lo, hi;
    if (camera && scene.getEntitiesBounds(lo, hi)) {
        const yake::math::Vector3 centre = (lo + hi) * 0.5f;
        const float size = std::max((hi - lo).length(), 1.0f);
        camera->setPosition(hasEye ? eye : centre + yake::math::Vector3(0.6f, 1.0f, 0.9f) * size);
        camera->lookAt(hasAt ? at : centre);
    } else if (camera) {
        if (hasEye)
            camera->setPosition(eye);
        if (hasAt)
            camera->lookAt(at);
    }
    scene.updateView(camera);
    const int hidden = house.updateVisibility(camera);
    const std::size_t rooms = house.house() ? house.house()->getRooms().size() : 0;
    std::printf("rooms: %zu\n", rooms);
    std::printf("parts: %zu\n", house.table().parts().size());
    std::printf("picks: %zu\n", house.table().picks().size());
    std::printf("hidden: %d\n", hidden);
    std::fflush(stdout);
    if (!scene.getWorld() || !scene.getWorld()->render(0) || !scene.getWorld()->writeContentsToFile(out)) {
        std::fprintf(stderr, "house_view: %s: not rendered\n", out.c_str());
        return 1;
    }
    const QImage picture(QString::fromStdString(out));
    if (picture.isNull()) {
        std::fprintf(stderr, "house_view: %s: not written\n", out.c_str());
        return 1;
    }
    std::printf("png: %s %dx%d\n", argv[2], picture.width(), picture.height());
    return 0;
}
