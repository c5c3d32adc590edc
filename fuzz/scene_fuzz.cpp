// A scene document opened as the program opens one: through the scene port
// into the 3D scene of the graphics layer (headless), its models then put
// into the collision world, which is asked for contacts and a ray. The input
// is the scene document; after a NUL byte, the rest is the description
// document "fuzz_desc.xml" that the scene may name. The meshes, materials
// and plans are those of the scene tests' working folder.
#include "fuzz/FuzzSupport.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "scene3d/SceneSession.h"
#include "scene3d/physics/IPhysicsEngineMag.h"
#include "scene3d/physics/RayResultCallback.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

SceneSession* session = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::enterTempFolder(true);
    std::filesystem::copy(NESTIVA_SOURCE_DIR "/tests/data/scene3d", "work", std::filesystem::copy_options::recursive);
    // Kept for the whole run and never torn down.
    session = new SceneSession;
    std::string error;
    if (!session->start("work", GraphicsStart{"WrapOgre", "", "headless", 1, 1}, error))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(text, 0, size);
    const std::size_t sceneSize = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - text) : size;
    fuzz::writeInput(data, sceneSize, "scene/fuzz_scene.xml");
    fuzz::writeInput(data + (nul ? sceneSize + 1 : size), nul ? size - sceneSize - 1 : 0, "resourcexml/fuzz_desc.xml");

    ISceneMag& scenes = session->scenes();
    I3DScene& scene = scenes.get3DScene();
    if (scenes.openScene("fuzz_scene.xml")) {
        IPhysicsEngineMag& physics = scene.physics();
        physics.collide();
        yake::bulletphyics::Ray ray;
        ray.origin = yake::math::Vector3(-3000, 40, 0);
        physics.rayTest(ray, 6000);
        yake::math::Vector3 lo, hi;
        scene.getEntitiesBounds(lo, hi);
    }
    scene.clearScene();
    return 0;
}
