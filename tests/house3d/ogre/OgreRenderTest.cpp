// Renders a wall face with a window, a background-wall panel, a floor and an
// untextured second face, lit through the wall programs, to a PNG under Xvfb;
// the window shows the background, the surfaces do not, and the untextured
// face shows plain grey.
#include "house3d/CBackGroundWallMesh.h"
#include "house3d/CGroundMesh.h"
#include "house3d/CWallMesh.h"
#include "house3d/ogre/OgreEngine.h"
#include "house3d/ogre/OgreMeshBackend.h"

#include <Ogre.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <fstream>

using namespace HOUSE3D;

namespace {

// A procedural texture: two colours in bricks or tiles.
void givenTexture(const std::string& name, Ogre::uint8 a, Ogre::uint8 b, bool bricks)
{
    // A 128-pixel square: bricks are rows 32 high and 64 wide with 3-pixel mortar lines, every
    // other row shifted by 32; tiles form a 32-pixel checkerboard.
    const Ogre::uint32 size = 128;
    Ogre::Image img(Ogre::PF_BYTE_RGB, size, size);
    for (Ogre::uint32 y = 0; y < size; ++y) {
        for (Ogre::uint32 x = 0; x < size; ++x) {
            bool mortar;
            if (bricks) {
                const Ogre::uint32 shift = (y / 32) % 2 ? 32 : 0;
                mortar = y % 32 < 3 || (x + shift) % 64 < 3;
            } else {
                mortar = ((x / 32) + (y / 32)) % 2 == 0;
            }
            // a fills the brick or one tile colour and b the mortar or the other tile colour;
            // bricks scale green and blue to 0.55 and 0.4 of red, which keeps them warm, tiles to
            // 0.9 and 0.8.
            const Ogre::uint8 v = mortar ? b : a;
            Ogre::ColourValue c(v / 255.0f, (bricks ? v * 0.55f : v * 0.9f) / 255.0f,
                                (bricks ? v * 0.4f : v * 0.8f) / 255.0f);
            img.setColourAt(c, x, y, 0);
        }
    }
    // Registers the image as a texture under name, so materials can refer to it like a file.
    Ogre::TextureManager::getSingleton().loadImage(name, Ogre::RGN_DEFAULT, img);
}

} // namespace

TEST(OgreRender, WallWithWindowAndFloorRendersToPng)
{
    std::string error;
    std::unique_ptr<OgreEngine> engine = OgreEngine::startWithGL(NESTIVA_OGRE_PLUGIN_DIR, "house3d_render.log", error);
    ASSERT_TRUE(engine) << error;
    Ogre::Root* root = &engine->root();
    Ogre::NameValuePairList hidden{{"hidden", "true"}};
    // A hidden 1×1 window gives the render system a context; the picture itself goes to a render
    // texture below.
    root->createRenderWindow("offscreen", 1, 1, false, &hidden);

    auto& groups = Ogre::ResourceGroupManager::getSingleton();
    groups.addResourceLocation(NESTIVA_MEDIA_DIR "/materials", "FileSystem");
    // The materials directory supplies the programs the wall materials use; the groups are
    // initialised before any surface builds its material.
    groups.initialiseAllResourceGroups();
    givenTexture("test_bricks", 200, 235, true);
    givenTexture("test_tiles", 120, 210, false);

    Ogre::SceneManager* scene = root->createSceneManager();
    scene->setAmbientLight(Ogre::ColourValue(0.45f, 0.45f, 0.45f));
    Ogre::Light* lamp = scene->createLight("lamp");
    lamp->setType(Ogre::Light::LT_POINT);
    lamp->setDiffuseColour(0.9f, 0.9f, 0.85f);
    // A range of 2000 with constant attenuation 1 and no linear or quadratic term: the lamp does
    // not fade with distance.
    lamp->setAttenuation(2000, 1, 0, 0);
    scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(120, 260, 260))->attachObject(lamp);

    // The backend outlives the block, so every surface is destroyed before the engine is reset.
    OgreMeshBackend backend(*engine);
    {
        CWallMesh wall(0, 0, 280, 0, 0, 400, 0);
        wall.setBackend(&backend);
        wall.addWindow({200, 0, 300, 0, 100, 200});
        wall.setNormal({0, 0, 1});
        wall.buildOutline();
        wall.triangulate();
        wall.createMesh();
        wall.setTextureName("test_bricks");
        // 400 / 100 and 280 / 70 give four brick repeats each way, written into the coordinates by
        // updateTextureCoords.
        wall.setTextureSize(100, 70);
        wall.updateTextureCoords();
        PanelOutline panel;
        panel[0][0] = {{30, 40, 0}, {150, 40, 0}, {150, 200, 0}, {30, 200, 0}};
        // One panel from (30, 40) to (150, 200) on the face plane, left of the window.
        wall.addBackgroundWall(panel, 30, 40, 0, 150, 200, 0);

        CGroundMesh floor(0, true);
        floor.setBackend(&backend);
        // A 400 × 300 floor with one ring that closes on its first point; 100-unit tiles repeat
        // four times by three, and each 32-pixel check is a quarter of a tile.
        floor.setOutline({{0, 0}, {400, 0}, {400, 300}, {0, 300}}, {{0, {0, 1, 2, 3, 0}}}, 0);
        floor.createMesh();
        floor.setTextureName("test_tiles");
        floor.setTextureSize(100, 100);
        floor.updateTextureCoords();
        // A second face without texture: it must show plain, not the engine's
        // placeholder stripes.
        CWallMesh plain(1, 0, 280, -200, 120, -20, 0);
        plain.setBackend(&backend);
        // The face runs from (-200, 120) to (-20, 0) in x and z, direction (180, -120); (120, 0,
        // 180) is perpendicular to it and faces toward +z, the camera side.
        plain.setNormal(Vec3(120, 0, 180).normalisedOrZero());
        plain.buildOutline();
        plain.triangulate();
        plain.createMesh();

        for (const std::string& name :
             {wall.getName(), wall.getPanels().at(0)->getName(), floor.getName(), plain.getName()}) {
            // Each entity uses the mesh registered under the surface's name and takes that name
            // too.
            Ogre::Entity* e = scene->createEntity(name, name);
            scene->getRootSceneNode()->createChildSceneNode(name)->attachObject(e);
        }

        Ogre::Camera* camera = scene->createCamera("eye");
        camera->setNearClipDistance(5);
        camera->setAspectRatio(800.0f / 600.0f);
        Ogre::SceneNode* eye = scene->getRootSceneNode()->createChildSceneNode(Ogre::Vector3(200, 170, 560));
        eye->attachObject(camera);
        eye->lookAt(Ogre::Vector3(200, 110, 0), Ogre::Node::TS_WORLD);

        // An 800 × 600 render target with no mipmaps; its aspect matches the camera's.
        Ogre::TexturePtr target = Ogre::TextureManager::getSingleton().createManual(
            "house_rtt", Ogre::RGN_DEFAULT, Ogre::TEX_TYPE_2D, 800, 600, 0, Ogre::PF_BYTE_RGB,
            Ogre::TU_RENDERTARGET);
        Ogre::RenderTarget* rt = target->getBuffer()->getRenderTarget();
        const Ogre::ColourValue background(0.2f, 0.3f, 0.5f);
        rt->addViewport(camera)->setBackgroundColour(background);
        rt->update();

        const std::string png = std::string(NESTIVA_BINARY_DIR) + "/house3d_render.png";
        rt->writeContentsToFile(png);
        EXPECT_GT(std::filesystem::file_size(png), 1000u);

        std::ifstream file(png, std::ios::binary);
        // false keeps the stream from freeing the ifstream, a local.
        Ogre::DataStreamPtr stream(new Ogre::FileStreamDataStream(&file, false));
        Ogre::Image shot;
        shot.load(stream, "png");
        // Maps a world point to its pixel: the view and projection matrices give device
        // coordinates (Ogre's matrix-times-vector divides by w), which must lie inside -1..1. x
        // scales across 800 columns, and y is flipped because image rows run downward; device (0,
        // 0) reads pixel (400, 300).
        auto at = [&](const Ogre::Vector3& world) {
            const Ogre::Vector3 ndc = camera->getProjectionMatrix() * (camera->getViewMatrix() * world);
            EXPECT_LT(std::abs(ndc.x), 1.0f) << world;
            EXPECT_LT(std::abs(ndc.y), 1.0f) << world;
            const auto x = std::clamp<size_t>(static_cast<size_t>((ndc.x * 0.5f + 0.5f) * 800), 0, 799);
            const auto y = std::clamp<size_t>(static_cast<size_t>((0.5f - ndc.y * 0.5f) * 600), 0, 599);
            return shot.getColourAt(x, y, 0);
        };
        auto near = [](const Ogre::ColourValue& a, const Ogre::ColourValue& b) {
            return std::abs(a.r - b.r) < 0.03f && std::abs(a.g - b.g) < 0.03f && std::abs(a.b - b.b) < 0.03f;
        };
        const Ogre::ColourValue window = at({250, 150, 0});
        const Ogre::ColourValue brick = at({340, 150, 0});
        const Ogre::ColourValue panelPixel = at({90, 120, 0});
        // 212 and 237 are 25 apart on the floor plane, one check apart.
        const Ogre::ColourValue floorPixel = at({212, 0, 162});
        const Ogre::ColourValue otherTile = at({237, 0, 162});
        const Ogre::ColourValue plainPixel = at({-60, 150, 27});
        EXPECT_TRUE(near(window, background)) << window;
        EXPECT_FALSE(near(brick, background)) << brick;
        EXPECT_GT(brick.r, brick.b + 0.1f) << brick; // warm bricks
        // The panel, black-textured, must read darker than half the brick's red plus green.
        EXPECT_LT(panelPixel.r + panelPixel.g, 0.5f * (brick.r + brick.g)) << panelPixel;
        EXPECT_FALSE(near(floorPixel, background)) << floorPixel;
        EXPECT_FALSE(near(floorPixel, otherTile)) << "floor tiles alternate"; // neighbouring tiles, 25 units each
        EXPECT_FALSE(near(plainPixel, background)) << plainPixel;
        EXPECT_NEAR(plainPixel.r, plainPixel.g, 0.05f) << plainPixel; // grey, not yellow stripes
        EXPECT_NEAR(plainPixel.g, plainPixel.b, 0.05f) << plainPixel;
        std::cout << "rendered " << png << '\n';

        // Entities go before the surfaces leave the block and remove the meshes they use.
        scene->destroyAllEntities();
    }
    engine.reset();
}
