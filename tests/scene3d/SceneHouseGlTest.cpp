// The house on the OGRE graphics plug-in with a display (offscreen): one
// reflection texture and camera however often a house is built or a scene
// opened, reflection units on textured floors only, and a picture that does
// not exist leaves its part untextured without harm.
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"

#include "house3d/CHouse.h"
#include "plan2d/PlanFile.h"
#include "plan2d/PlanModel.h"
#include "plan2d/WallOutline.h"
#include "platform/corelane/ICamera.h"
#include "platform/corelane/IWorld.h"
#include "platform/tessel/HouseSceneInfo.h"
#include "tests/scene3d/SceneTestFolder.h"

#include <Ogre.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

PlanModel twoRooms()
{
    PlanModel plan;
    EXPECT_TRUE(loadPlanFile(plan, std::string(NESTIVA_TEST_DATA) + "/plan2d/two_rooms.txt"));
    rebuildWallOutlines(plan);
    return plan;
}

std::string reflectionUnitTexture(const std::string& floor)
{
    Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().getByName(floor);
    if (!m)
        return "<no material>";
    Ogre::TextureUnitState* u = m->getTechnique(0)->getPass(0)->getTextureUnitState("rendertexture");
    return u ? u->getTextureName() : "<no unit>";
}

// The house materials' programs, as the program's working folder has them.
void useHouseMaterials()
{
    for (const auto& f : std::filesystem::directory_iterator(NESTIVA_SOURCE_DIR "/media/materials"))
        std::filesystem::copy_file(f.path(), "materials/" + f.path().filename().string(),
                                   std::filesystem::copy_options::skip_existing);
}

} // namespace

TEST(SceneHouseGl, OneReflectionForEveryBuildAndTexturedFloorsOnly)
{
    SceneTestFolder::instance()->boxes.clear();
    useHouseMaterials();
    ISceneMag mag;
    I3DScene& scene = mag.get3DScene();
    scene.setGraphicsStart(GraphicsStart{"WrapOgre", "", "offscreen", 320, 200});
    ASSERT_TRUE(mag.init3D(nullptr));
    Ogre::SceneManager* manager = scene.getWorld()->getEngineSceneManager();
    ASSERT_TRUE(manager);
    const std::size_t camerasBefore = manager->getCameras().size();

    scene.buildHouseFromPlan(twoRooms());
    ASSERT_TRUE(I3DHouseMag::reflectionSetUp());
    EXPECT_TRUE(Ogre::TextureManager::getSingleton().resourceExists("RttTex"));
    EXPECT_EQ(manager->getCameras().size(), camerasBefore + 1);
    Tessel::HouseSceneInfo info;
    ASSERT_TRUE(scene.getHouse(info));
    scene.buildHouseFromScene(info);
    scene.buildHouseFromScene(info);
    scene.buildHouseFromPlan(twoRooms());
    EXPECT_EQ(manager->getCameras().size(), camerasBefore + 1) << "one reflection camera";

    I3DHouseMag& house = scene.house();
    const std::string floor = house.house()->getRooms().at(0)->getFloor().getName();
    const std::string other = house.house()->getRooms().at(1)->getFloor().getName();
    EXPECT_NE(reflectionUnitTexture(floor), "RttTex") << "an untextured floor does not reflect";
    house.setPartTexture(floor, "no_such_picture.jpg");
    EXPECT_EQ(reflectionUnitTexture(floor), "RttTex");
    EXPECT_NE(reflectionUnitTexture(other), "RttTex");
    EXPECT_TRUE(scene.renderFrame()) << "a missing picture draws plain";

    house.setReflectionFactor(0);
    EXPECT_FALSE(house.reflectionActive());
    EXPECT_NE(reflectionUnitTexture(floor), "RttTex");
    house.setReflectionFactor(0.3f);
    EXPECT_EQ(reflectionUnitTexture(floor), "RttTex");
    house.setPartTexture(floor, "");
    EXPECT_NE(reflectionUnitTexture(floor), "RttTex") << "a floor without texture loses its reflection";
    EXPECT_TRUE(scene.renderFrame());

    // The reflection is drawn only while a floor shows it (the target stays active).
    Ogre::RenderTarget* target =
        Ogre::TextureManager::getSingleton().getByName("RttTex")->getBuffer()->getRenderTarget();
    EXPECT_TRUE(target->isActive());
    EXPECT_FALSE(target->isAutoUpdated());

    // A frame renders the reflection too: from inside the room the mirrored
    // walls fill the reflection texture (it stayed black when only the view
    // was rendered).
    house.setPartTexture(floor, "wall.png");
    house.setReflectionFactor(1);
    EXPECT_TRUE(target->isAutoUpdated());
    scene.getCamera()->setPosition({-100, 120, 90});
    scene.getCamera()->lookAt({-100, 20, -100});
    scene.updateView(scene.getCamera());
    ASSERT_TRUE(scene.renderFrame());
    Ogre::Image reflected;
    scene.getWorld()->runInEngineContext(
        [&] { Ogre::TextureManager::getSingleton().getByName("RttTex")->convertToImage(reflected); });
    std::size_t lit = 0;
    for (std::size_t y = 0; y < reflected.getHeight(); y += 4)
        for (std::size_t x = 0; x < reflected.getWidth(); x += 4) {
            const Ogre::ColourValue c = reflected.getColourAt(x, y, 0);
            lit += c.r + c.g + c.b > 0.1f;
        }
    EXPECT_GT(lit, reflected.getWidth() * reflected.getHeight() / 16 / 4) << "the reflection shows nothing";
}

// A dropped picture's proportions: the engine's texture, else the picture
// file of the library's folder (one that came after the start, say), else
// nothing, with the reason.
TEST(SceneHouseGl, PictureSizesComeFromTheEngineOrThePictureFolder)
{
    useHouseMaterials();
    ISceneMag mag;
    I3DScene& scene = mag.get3DScene();
    scene.setGraphicsStart(GraphicsStart{"WrapOgre", "", "offscreen", 320, 200});
    ASSERT_TRUE(mag.init3D(nullptr));
    scene.buildHouseFromPlan(twoRooms());
    I3DHouseMag& house = scene.house();
    ASSERT_TRUE(house.house());
    // Arrived after the engine indexed its folders.
    std::filesystem::copy_file("pic/tall.png", "pic/arrived.png", std::filesystem::copy_options::overwrite_existing);
    { std::ofstream("pic/broken.png") << "not a picture"; }
    std::filesystem::create_directories("pic/folder.png");
    struct Case {
        const char* picture;
        bool read;
        float ratio;
        const char* reason;
    } cases[] = {
        {"tall.png", true, 2.0f, ""},
        {"arrived.png", true, 2.0f, ""},
        {"wall.png", true, 1.0f, ""},
        {"gone.png", false, 0, "gone.png"},
        {"broken.png", false, 0, "not a picture"},
        {"folder.png", false, 0, "folder"},
    };
    for (const Case& c : cases) {
        float ratio = -1;
        std::string why;
        EXPECT_EQ(house.pictureRatio(c.picture, "pic/", ratio, why), c.read) << c.picture << ": " << why;
        if (c.read)
            EXPECT_FLOAT_EQ(ratio, c.ratio) << c.picture;
        else
            EXPECT_NE(why.find(c.reason), std::string::npos) << c.picture << ": " << why;
    }
    // The picture read from the folder is the engine's texture from now on.
    EXPECT_TRUE(Ogre::TextureManager::getSingleton().resourceExists(
        "arrived.png", Ogre::ResourceGroupManager::DEFAULT_RESOURCE_GROUP_NAME));
    const std::string floor = house.house()->getRooms().at(0)->getFloor().getName();
    house.setPartTexture(floor, "arrived.png");
    EXPECT_TRUE(scene.renderFrame());
}

namespace {
::testing::Environment* const sceneFolder = ::testing::AddGlobalTestEnvironment(new SceneTestFolder);
}
