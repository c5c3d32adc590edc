// The 3D scene against bare OGRE, offscreen at 1000x659 (needs an X display):
// for 100, 1,000 and 5,000 models of one generated mesh (two sub-meshes,
// about 500 triangles, textured) in a grid, the time per frame of our world
// and of a second OGRE scene manager holding the same entities under the
// same camera (frames alternated, each finished on the GPU; the median frame
// of 60 each), and the time
// to create the models both ways (best of three; bare has no collision
// objects, ours makes each model's when the collision world is next asked,
// after the timing); then the scene saved into the library and opened again
// through the scene manager (which makes the collision objects at once).
//   models N: ours A ms/frame, bare B ms/frame, ratio R; create ours C ms, bare D ms
//   open N: T ms
//   save N: T ms
// Arguments, when given, replace the model counts (for profiling one size).
#include "platform/corelane/ICamera.h"
#include "platform/corelane/IWorld.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "scene3d/SceneSession.h"
#include "tests/support/TempFolder.h"

#include <Ogre.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <GL/gl.h>

namespace {

using Clock = std::chrono::steady_clock;

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

const char* const kMesh = "bench.mesh";
const int kFrames = 60;

// A stool: a seat (cylinder with cap) and a column, 20 segments each.
void makeMesh(Ogre::SceneManager* scene)
{
    Ogre::Image image(Ogre::PF_BYTE_RGB, 64, 64);
    for (Ogre::uint32 y = 0; y < 64; ++y)
        for (Ogre::uint32 x = 0; x < 64; ++x)
            image.setColourAt(((x / 8 + y / 8) % 2) ? Ogre::ColourValue(0.8f, 0.6f, 0.4f)
                                                    : Ogre::ColourValue(0.5f, 0.3f, 0.2f), x, y, 0);
    Ogre::TextureManager::getSingleton().loadImage("bench_wood.png", Ogre::RGN_DEFAULT, image);
    for (const char* name : {"BenchSeat", "BenchLeg"}) {
        Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().create(name, Ogre::RGN_DEFAULT);
        m->getTechnique(0)->getPass(0)->createTextureUnitState("bench_wood.png");
    }
    Ogre::ManualObject* manual = scene->createManualObject();
    auto cylinder = [&](const char* material, float radius, float y0, float y1, int rings) {
        manual->begin(material, Ogre::RenderOperation::OT_TRIANGLE_LIST);
        const int segments = 20;
        for (int r = 0; r <= rings; ++r)
            for (int s = 0; s <= segments; ++s) {
                const float a = float(s) / segments * 6.2831853f, y = y0 + (y1 - y0) * r / rings;
                manual->position(radius * std::cos(a), y, radius * std::sin(a));
                manual->normal(std::cos(a), 0, std::sin(a));
                manual->textureCoord(float(s) / segments, float(r) / rings);
            }
        for (int r = 0; r < rings; ++r)
            for (int s = 0; s < segments; ++s) {
                const int a = r * (segments + 1) + s, b = a + segments + 1;
                manual->triangle(a, b, a + 1);
                manual->triangle(a + 1, b, b + 1);
            }
        manual->end();
    };
    cylinder("BenchSeat", 20, 40, 46, 6); // 240 triangles
    cylinder("BenchLeg", 4, 0, 40, 6);    // 240 triangles
    manual->convertToMesh(kMesh);
    scene->destroyManualObject(manual);
}

Ogre::Vector3 gridPosition(int i, int n)
{
    const int side = static_cast<int>(std::ceil(std::sqrt(double(n))));
    return Ogre::Vector3(float(i % side) * 60.0f, 0, float(i / side) * 60.0f);
}

// The bare side: a scene manager of its own rendering into a texture of the same size.
struct Bare
{
    Ogre::SceneManager* scene = nullptr;
    Ogre::Camera* camera = nullptr;
    Ogre::RenderTexture* target = nullptr;
    Ogre::TexturePtr texture;
};

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> counts{100, 1000, 5000};
    if (argc > 1) {
        counts.clear();
        for (int i = 1; i < argc; ++i) {
            const int n = std::atoi(argv[i]);
            if (n < 1) {
                std::fprintf(stderr, "usage: bench_scene_view [MODELS...]\n");
                return 2;
            }
            counts.push_back(n);
        }
    }
    TempFolder folder;
    for (const char* sub : {"mesh", "res", "texture", "lightmap", "pic", "scene", "resourcexml", "library", "plan"})
        std::filesystem::create_directories(folder.file(sub));
    std::filesystem::copy_file(NESTIVA_MEDIA_DIR "/folderMag.dat", folder.file("folderMag.dat"));
    std::filesystem::copy_file(NESTIVA_MEDIA_DIR "/lightSet.cfg", folder.file("lightSet.cfg"));
    folder.write("Main.cfg", "lightSet=lightSet.cfg\n");
    folder.write("library/resourceMag.txt", "0 0 0\r\n");

    SceneSession session;
    std::string error;
    if (!session.start(folder.path(), GraphicsStart{"WrapOgre", "", "offscreen", 1000, 659}, error)) {
        std::fprintf(stderr, "bench_scene_view: %s\n", error.c_str());
        return 1;
    }
    ISceneMag& scenes = session.scenes();
    I3DScene& scene = scenes.get3DScene();
    std::shared_ptr<yake::graphics::IWorld> world = scene.getWorld();
    Ogre::Root& root = Ogre::Root::getSingleton();
    makeMesh(world->getEngineSceneManager());

    for (int n : counts) {
        // Ours: the best of three creations (the machine may be busy).
        double createOurs = 1e30;
        for (int run = 0; run < 3; ++run) {
            scene.clearScene();
            const Clock::time_point c0 = Clock::now();
            for (int i = 0; i < n; ++i) {
                const int id = scene.addModelByName(kMesh);
                const Ogre::Vector3 p = gridPosition(i, n);
                scene.setModelPosition(id, yake::math::Vector3(p.x, p.y, p.z));
            }
            createOurs = std::min(createOurs, ms(Clock::now() - c0));
        }
        const Ogre::Vector3 far = gridPosition(n - 1, n);
        const yake::math::Vector3 centre(far.x / 2, 0, far.z / 2);
        yake::graphics::ICamera* camera = scene.getCamera();
        camera->setPosition(centre + yake::math::Vector3(1, 1.2f, 1) * std::max(far.x, 300.0f) * 0.8f);
        camera->lookAt(centre);
        scene.updateView(camera);

        // Bare OGRE: the same entities and camera in a second scene manager.
        Bare bare;
        double createBare = 1e30;
        for (int run = 0; run < 3; ++run) {
            if (bare.scene)
                root.destroySceneManager(bare.scene);
            const Clock::time_point b0 = Clock::now();
            bare.scene = root.createSceneManager();
            for (int i = 0; i < n; ++i) {
                Ogre::Entity* e = bare.scene->createEntity(kMesh);
                e->setCastShadows(true);
                bare.scene->getRootSceneNode()->createChildSceneNode(gridPosition(i, n))->attachObject(e);
            }
            createBare = std::min(createBare, ms(Clock::now() - b0));
        }
        bare.scene->setAmbientLight(world->getEngineSceneManager()->getAmbientLight());
        bare.camera = bare.scene->createCamera("bareCamera");
        Ogre::Camera* oursCamera = camera->getEngineCamera();
        Ogre::SceneNode* eye = bare.scene->getRootSceneNode()->createChildSceneNode(
            oursCamera->getParentSceneNode()->getPosition(), oursCamera->getParentSceneNode()->getOrientation());
        eye->attachObject(bare.camera);
        bare.camera->setNearClipDistance(oursCamera->getNearClipDistance());
        bare.camera->setFarClipDistance(oursCamera->getFarClipDistance());
        bare.camera->setFOVy(oursCamera->getFOVy());
        bare.camera->setAspectRatio(oursCamera->getAspectRatio());
        bare.camera->setLodBias(oursCamera->getLodBias());
        for (Ogre::Light* light : {bare.scene->createLight(), bare.scene->createLight()}) {
            light->setType(Ogre::Light::LT_DIRECTIONAL);
            bare.scene->getRootSceneNode()->createChildSceneNode()->attachObject(light);
            light->getParentSceneNode()->setDirection(Ogre::Vector3(-0.3f, -1, -0.4f).normalisedCopy());
        }
        Ogre::Light* point = bare.scene->createLight();
        bare.scene->getRootSceneNode()->createChildSceneNode(eye->getPosition())->attachObject(point);
        bare.texture = Ogre::TextureManager::getSingleton().createManual(
            "bareTarget", Ogre::RGN_INTERNAL, Ogre::TEX_TYPE_2D, 1000, 659, 0, Ogre::PF_BYTE_RGB, Ogre::TU_RENDERTARGET);
        bare.target = bare.texture->getBuffer()->getRenderTarget();
        bare.target->setAutoUpdated(false);
        bare.target->addViewport(bare.camera)->setBackgroundColour(Ogre::ColourValue(0.78f, 0.80f, 0.84f));

        // Frames, alternated, after one warm-up each.
        world->render(0);
        bare.target->update();
        glFinish();
        // Alternated, each side first every other time; the median frame of each.
        std::vector<double> oursTimes, bareTimes;
        auto renderOurs = [&] {
            const Clock::time_point t = Clock::now();
            world->render(0);
            glFinish();
            oursTimes.push_back(ms(Clock::now() - t));
        };
        auto renderBare = [&] {
            const Clock::time_point t = Clock::now();
            root._fireFrameStarted();
            bare.target->update();
            root._fireFrameEnded();
            glFinish();
            bareTimes.push_back(ms(Clock::now() - t));
        };
        for (int f = 0; f < kFrames; ++f) {
            if (f % 2) {
                renderOurs();
                renderBare();
            } else {
                renderBare();
                renderOurs();
            }
        }
        const double oursFrame = median(oursTimes), bareFrame = median(bareTimes);
        std::printf("models %d: ours %.2f ms/frame, bare %.2f ms/frame, ratio %.3f; create ours %.1f ms, bare %.1f ms\n",
                    n, oursFrame, bareFrame, oursFrame / bareFrame, createOurs, createBare);

        Ogre::TextureManager::getSingleton().remove(bare.texture);
        bare.texture.reset();
        root.destroySceneManager(bare.scene);

        // Saved into the library, then opened.
        const std::string name = "bench_" + std::to_string(n) + ".xml";
        const Clock::time_point s0 = Clock::now();
        const bool saved = scenes.saveScene({}, name, "bench_" + std::to_string(n) + "_desc.xml");
        const double save = ms(Clock::now() - s0);
        scene.clearScene();
        scenes.sceneOpen = false;
        const Clock::time_point o0 = Clock::now();
        const bool opened = scenes.openScene(name);
        const double open = ms(Clock::now() - o0);
        if (!saved || !opened || scene.registeredEntities().size() != static_cast<std::size_t>(n)) {
            std::fprintf(stderr, "bench_scene_view: the scene of %d models was not saved and opened whole\n", n);
            return 1;
        }
        std::printf("open %d: %.1f ms\n", n, open);
        std::printf("save %d: %.1f ms\n", n, save);
        std::fflush(stdout);
    }
    return 0;
}
