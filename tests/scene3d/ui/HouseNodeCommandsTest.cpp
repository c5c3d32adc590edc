// The 3D view's commands on a house part over the recording graphics world:
// the texture dialog preset from the part and applied in metres with shifts
// added, the picture removed, the reflectivity dialog; cancel and strangers
// change nothing.
#include "scene3d/ui/HouseNodeCommands.h"

#include "house3d/CHouse.h"
#include "house3d/ui/CModifyTextureDlg.h"
#include "plan2d/PlanFile.h"
#include "plan2d/PlanModel.h"
#include "plan2d/WallOutline.h"
#include "platform/corelane/ISceneNode.h"
#include "platform/win_gui/DialogRunner.h"
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "scene3d/ui/CSetMDlg.h"
#include "tests/house3d/FakeMeshBackend.h"
#include "tests/scene3d/SceneTestFolder.h"
#include "tests/support/RecordingGraphicsSystem.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

class WorldMeshBackend : public FakeMeshBackend
{
public:
    explicit WorldMeshBackend(recording::RecordingWorld& world) : world_(world) {}
    void createMesh(const std::string& n, const HOUSE3D::MeshGeometry& g) override
    {
        FakeMeshBackend::createMesh(n, g);
        world_.addMesh(n, yake::math::Vector3(0, 0, 0), yake::math::Vector3(1, 1, 1));
    }

private:
    recording::RecordingWorld& world_;
};

} // namespace

TEST(HouseNodeCommands, AdjustRemoveAndReflectivity)
{
    auto world = std::make_shared<recording::RecordingWorld>();
    recording::RecordingGraphicsSystem::Registration registration{"recording", world};
    WorldMeshBackend backend(*world);
    ISceneMag mag;
    I3DScene& scene = mag.get3DScene();
    scene.setGraphicsStart(GraphicsStart{"", "recording", "headless", 1000, 659});
    ASSERT_TRUE(mag.init3D(nullptr));
    scene.house().setMeshBackend(&backend);
    PlanModel plan;
    ASSERT_TRUE(loadPlanFile(plan, NESTIVA_TEST_DATA "/plan2d/two_rooms.txt"));
    rebuildWallOutlines(plan);
    scene.buildHouseFromPlan(plan);
    const std::string floor = scene.house().house()->getRooms().at(0)->getFloor().getName();
    std::vector<yake::graphics::ISceneNode*> nodes;
    scene.collectHouseNodes(nodes);
    yake::graphics::ISceneNode* node = nullptr;
    for (auto* n : nodes)
        if (n->getName() == floor)
            node = n;
    ASSERT_TRUE(node);
    scene.setPartTextureTransform(node, 1.2f, 0.6f, 0, 0.1f, 0);

    // Cancelled: nothing changes.
    setDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
    EXPECT_FALSE(HouseNodeCommands::adjustTexture(scene, node, nullptr));
    // OK with a new length (the proportion kept) and a shift.
    setDialogRunner([](QDialog& d) {
        auto& dialog = dynamic_cast<CModifyTextureDlg&>(d);
        EXPECT_EQ(dialog.edit(1005)->text(), "1.200000");
        dialog.values.active = HOUSE3D::TextureAdjustValues::Horizontal;
        dialog.edit(1005)->setText("3");
        dialog.edit(1008)->setText("0.5");
        return dialog.OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    ASSERT_TRUE(HouseNodeCommands::adjustTexture(scene, node, nullptr));
    float w = 0, h = 0, r = 0, u = 0, v = 0;
    ASSERT_TRUE(scene.getPartTextureTransform(node, w, h, r, u, v));
    EXPECT_FLOAT_EQ(w, 3.0f);
    EXPECT_FLOAT_EQ(h, 1.5f);
    EXPECT_NEAR(u, 0.6f, 1e-5f) << "the shift adds to the offset";
    yake::graphics::ISceneNode* stranger = world->createSceneNode("stranger", nullptr);
    EXPECT_FALSE(HouseNodeCommands::adjustTexture(scene, stranger, nullptr));

    scene.house().setPartTexture(floor, "oak.jpg");
    EXPECT_FALSE(HouseNodeCommands::removeTexture(scene, stranger));
    EXPECT_TRUE(HouseNodeCommands::removeTexture(scene, node));
    EXPECT_EQ(scene.house().table().find(floor)->mesh->getTextureName(), "");

    setDialogRunner([](QDialog& d) {
        auto& dialog = dynamic_cast<CSetMDlg&>(d);
        EXPECT_EQ(dialog.findChild<QLineEdit*>("1005")->text(), "0.500000");
        dialog.findChild<QLineEdit*>("1005")->setText("1.5");
        return dialog.OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    EXPECT_TRUE(HouseNodeCommands::setReflectivity(scene, nullptr));
    setDialogRunner({});
    scene.house().setMeshBackend(nullptr);
}

namespace {
::testing::Environment* const sceneFolder = ::testing::AddGlobalTestEnvironment(new SceneTestFolder);
}
