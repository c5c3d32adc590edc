// The blob shadow on the OGRE plug-in without a display: hidden for a model
// on the floor, a quad at height 0.1 of the box's horizontal extent under a
// raised (or sunken) one, following the move just made.
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "scene3d/shadow/SceneNodeShadow.h"

#include "platform/corelane/IWorld.h"
#include "tests/scene3d/SceneTestFolder.h"

#include <OgreManualObject.h>
#include <OgreSceneManager.h>

#include <gtest/gtest.h>

using yake::math::Vector3;

namespace {

class ShadowOgre : public ::testing::Test
{
protected:
    ShadowOgre()
    {
        mag.get3DScene().setGraphicsStart(GraphicsStart{"WrapOgre", "", "headless", 1000, 659});
        EXPECT_TRUE(mag.init3D(nullptr));
    }
    I3DScene& scene() { return mag.get3DScene(); }
    Ogre::ManualObject* quad()
    {
        Ogre::SceneManager* m = scene().getWorld()->getEngineSceneManager();
        return m->hasManualObject("SceneNodeShadowObj") ? m->getManualObject("SceneNodeShadowObj") : nullptr;
    }

    ISceneMag mag;
};

} // namespace

TEST_F(ShadowOgre, RaisedModelsGetTheQuadFloorModelsNone)
{
    SceneNodeShadow shadow;
    shadow.attach(scene());
    EXPECT_EQ(SceneNodeShadow::getInstance(), &shadow);
    const int table = scene().addModelByName("table.mesh"); // 120 x 75 x 80, bottom at its origin
    ASSERT_GE(table, 0);
    scene().setModelPosition(table, Vector3(100, 0, 50));
    scene().afterModelMoved(scene().getModelNode(table));
    EXPECT_FALSE(shadow.isShown());
    EXPECT_EQ(quad(), nullptr);

    // Before the first quad the show distance is 1.0: raised by 1.5 it shows;
    // from then on the configured 2 applies.
    scene().setModelPosition(table, Vector3(100, 1.5f, 50));
    scene().afterModelMoved(scene().getModelNode(table));
    ASSERT_TRUE(shadow.isShown());
    ASSERT_NE(quad(), nullptr);
    EXPECT_FLOAT_EQ(shadow.showDistance(), 2);
    EXPECT_NEAR(shadow.corners()[0], 40, 1e-3);
    EXPECT_NEAR(shadow.corners()[1], 10, 1e-3);
    EXPECT_NEAR(shadow.corners()[2], 160, 1e-3);
    EXPECT_NEAR(shadow.corners()[3], 90, 1e-3);
    const Ogre::AxisAlignedBox box = quad()->getBoundingBox();
    EXPECT_NEAR(box.getMinimum().y, 0.1f, 1e-5);
    EXPECT_NEAR(box.getMaximum().y, 0.1f, 1e-5);
    scene().afterModelMoved(scene().getModelNode(table));
    EXPECT_FALSE(shadow.isShown());

    // Below the floor plane as well; the quad follows the move just made.
    scene().setModelPosition(table, Vector3(-200, -5, 0));
    scene().afterModelMoved(scene().getModelNode(table));
    EXPECT_TRUE(shadow.isShown());
    EXPECT_NEAR(shadow.corners()[0], -260, 1e-3);
    EXPECT_NEAR(shadow.corners()[2], -140, 1e-3);
    EXPECT_NEAR(quad()->getBoundingBox().getMinimum().y, 0.1f, 1e-5);

    // A second model moved takes the one shadow; the end of a press hides it.
    const int other = scene().addModelByName("table.mesh");
    scene().setModelPosition(other, Vector3(500, 300, 500));
    scene().afterModelMoved(scene().getModelNode(other));
    EXPECT_NEAR(shadow.corners()[0], 440, 1e-3);
    scene().hideShadow();
    EXPECT_FALSE(shadow.isShown());
}

::testing::Environment* const sceneFolder = ::testing::AddGlobalTestEnvironment(new SceneTestFolder);
