// scene_render WORKFOLDER SCENE OUT.png [WxH]
// Opens the library scene SCENE of WORKFOLDER, renders it offscreen (needs an
// X display) at W x H (default 1000x659) with the camera looking from the
// (1, 1, 1) side at the models' bounds, on the background of lightSet.cfg,
// and writes OUT.png. Prints "rendered: WxH nodes: N entities: M" and
// "covered: P%" (the share of pixels that are not background).
// Exit 0 done, 1 unreadable or not rendered (reason on stderr), 2 bad arguments.

#include "platform/corelane/ICamera.h"
#include "platform/corelane/IEntity.h"
#include "platform/corelane/ISceneNode.h"
#include "platform/corelane/IWorld.h"
#include "platform/corelane/StringUtil.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "scene3d/SceneSession.h"

#include <QImage>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int usage()
{
    std::fprintf(stderr, "usage: scene_render WORKFOLDER SCENE OUT.png [WxH]\n");
    return 2;
}

bool parseSize(const std::string& text, int& w, int& h)
{
    char x = 0;
    char rest = 0;
    return std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &rest) == 3 && x == 'x' && w > 0 && h > 0 &&
           w <= 8192 && h <= 8192;
}

std::string absolute(const std::string& path)
{
    if (!path.empty() && path[0] == '/')
        return path;
    char* cwd = realpath(".", nullptr);
    std::string out = cwd ? std::string(cwd) + "/" + path : path;
    std::free(cwd);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4 && argc != 5)
        return usage();
    int width = 1000, height = 659;
    if (argc == 5 && !parseSize(argv[4], width, height))
        return usage();
    const std::string sceneName = argv[2];
    const std::string out = absolute(argv[3]); // before the working folder is entered
    if (sceneName.empty() || out.size() < 5 || out.substr(out.size() - 4) != ".png")
        return usage();

    SceneSession session;
    std::string error;
    if (!session.open(argv[1], GraphicsStart{"WrapOgre", "", "offscreen", width, height}, sceneName, error)) {
        std::fprintf(stderr, "scene_render: %s\n", error.c_str());
        return 1;
    }
    ISceneMag& scenes = session.scenes();
    I3DScene& scene = scenes.get3DScene();
    yake::graphics::ICamera* camera = scene.getCamera();
    yake::math::Vector3 lo, hi;
    if (camera && scene.getEntitiesBounds(lo, hi)) {
        // Far enough along (1, 1, 1) that the bounding sphere fills the view.
        const yake::math::Vector3 centre = (lo + hi) * 0.5f;
        const float radius = std::max((hi - lo).length() * 0.5f, 1.0f);
        const float fov = std::min(camera->getFOVy(), camera->getFOVy() * camera->getAspectRatio());
        const float distance = radius / std::sin(fov * 0.5f);
        camera->setPosition(centre + yake::math::Vector3(1, 1, 1).normalisedCopy() * distance);
        camera->lookAt(centre);
        scene.updateView(camera);
    }
    if (!scene.renderFrame() || !scene.getWorld()->writeContentsToFile(out)) {
        std::fprintf(stderr, "scene_render: %s: not rendered\n", out.c_str());
        return 1;
    }
    std::size_t nodes = 0, entities = 0;
    session.countModels(nodes, entities);
    QImage picture(QString::fromStdString(out));
    if (picture.isNull()) {
        std::fprintf(stderr, "scene_render: %s: cannot be read back\n", out.c_str());
        return 1;
    }
    const yake::math::Vector3 back = yake::StringUtil::parseVector3(scene.lightSetting("BackColor"));
    const int br = static_cast<int>(std::lround(back.x * 255)), bg = static_cast<int>(std::lround(back.y * 255)),
              bb = static_cast<int>(std::lround(back.z * 255));
    long covered = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QRgb p = picture.pixel(x, y);
            if (std::abs(qRed(p) - br) > 2 || std::abs(qGreen(p) - bg) > 2 || std::abs(qBlue(p) - bb) > 2)
                ++covered;
        }
    std::printf("rendered: %dx%d nodes: %zu entities: %zu\n", picture.width(), picture.height(), nodes, entities);
    std::printf("covered: %.1f%%\n", 100.0 * static_cast<double>(covered) / (static_cast<double>(picture.width()) * picture.height()));
    return 0;
}
