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
#include "scene3d/SceneNetPort.h"
#include "scene3d/ui/CSetMDlg.h"
#include "tests/house3d/FakeMeshBackend.h"
#include "tests/scene3d/SceneTestFolder.h"
#include "tests/support/RecordingGraphicsSystem.h"

#include <QLineEdit>

#include <map>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A mesh backend that also adds each mesh it creates to the recording world, at the origin with
// unit size. That way every house mesh exists in that world as well.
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
    // Held by reference. The tests declare the world before the backend, so the world outlives it.
    recording::RecordingWorld& world_;
};

} // namespace

TEST(HouseNodeCommands, AdjustRemoveAndReflectivity)
{
    auto world = std::make_shared<recording::RecordingWorld>();
    // Registers the shared world under the name "recording", the name the graphics start below
    // asks for. The object stays alive for the whole test.
    recording::RecordingGraphicsSystem::Registration registration{"recording", world};
    WorldMeshBackend backend(*world);
    ISceneMag mag;
    I3DScene& scene = mag.get3DScene();
    scene.setGraphicsStart(GraphicsStart{"", "recording", "headless", 1000, 659});
    ASSERT_TRUE(mag.init3D(nullptr));
    // The backend is attached after init3D and before the house is built, so building the plan
    // goes through it.
    scene.house().setMeshBackend(&backend);
    PlanModel plan;
    ASSERT_TRUE(loadPlanFile(plan, NESTIVA_TEST_DATA "/plan2d/two_rooms.txt"));
    rebuildWallOutlines(plan);
    scene.buildHouseFromPlan(plan);
    // The floor's mesh name is the key used below to find its node, its picture and its table
    // entry.
    const std::string floor = scene.house().house()->getRooms().at(0)->getFloor().getName();
    std::vector<yake::graphics::ISceneNode*> nodes;
    scene.collectHouseNodes(nodes);
    yake::graphics::ISceneNode* node = nullptr;
    // Scans every house node for that name; if two match, the last one wins.
    for (auto* n : nodes)
        if (n->getName() == floor)
            node = n;
    ASSERT_TRUE(node);
    // Sets width 1.2, height 0.6, rotation 0, offset U 0.1 and offset V 0, the order in which
    // getPartTextureTransform reads them back.
    scene.setPartTextureTransform(node, 1.2f, 0.6f, 0, 0.1f, 0);

    // Cancelled: nothing changes.
    setDialogRunner([](QDialog&) { return int(QDialog::Rejected); });
    // A rejected dialog makes adjustTexture return false.
    EXPECT_FALSE(HouseNodeCommands::adjustTexture(scene, node, nullptr));
    // OK with a new length (the proportion kept) and a shift.
    setDialogRunner([](QDialog& d) {
        auto& dialog = dynamic_cast<CModifyTextureDlg&>(d);
        // The dialog is preset from the part, so the width edit shows 1.2 with six decimals.
        EXPECT_EQ(dialog.edit(1005)->text(), "1.200000");
        dialog.values.active = HOUSE3D::TextureAdjustValues::Horizontal;
        dialog.edit(1005)->setText("3");
        dialog.edit(1008)->setText("0.5");
        // OnOK checks and stores the edits. Only when it succeeds is the dialog accepted.
        return dialog.OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    ASSERT_TRUE(HouseNodeCommands::adjustTexture(scene, node, nullptr));
    float w = 0, h = 0, r = 0, u = 0, v = 0;
    ASSERT_TRUE(scene.getPartTextureTransform(node, w, h, r, u, v));
    EXPECT_FLOAT_EQ(w, 3.0f);
    // With the proportion kept, the height follows the width: 0.6 × 3 / 1.2 = 1.5.
    EXPECT_FLOAT_EQ(h, 1.5f);
    // Offset U was 0.1, and the typed 0.5 brings it to 0.6.
    EXPECT_NEAR(u, 0.6f, 1e-5f) << "the shift adds to the offset";
    yake::graphics::ISceneNode* stranger = world->createSceneNode("stranger", nullptr);
    // A node made directly in the world is no house part, so the command returns false even with
    // an accepting runner.
    EXPECT_FALSE(HouseNodeCommands::adjustTexture(scene, stranger, nullptr));

    // A picture is set first so that the removal has something to clear.
    scene.house().setPartTexture(floor, "oak.jpg");
    EXPECT_FALSE(HouseNodeCommands::removeTexture(scene, stranger));
    EXPECT_TRUE(HouseNodeCommands::removeTexture(scene, node));
    // After the removal the part's mesh has an empty texture name.
    EXPECT_EQ(scene.house().table().find(floor)->mesh->getTextureName(), "");

    setDialogRunner([](QDialog& d) {
        auto& dialog = dynamic_cast<CSetMDlg&>(d);
        // The reflectivity edit starts at 0.5. The typed 1.5 lies above 1, the upper end of the
        // range the dialog clamps to.
        EXPECT_EQ(dialog.findChild<QLineEdit*>("1005")->text(), "0.500000");
        dialog.findChild<QLineEdit*>("1005")->setText("1.5");
        return dialog.OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    EXPECT_TRUE(HouseNodeCommands::setReflectivity(scene, nullptr));
    // Clearing the runner and detaching the backend keeps later tests from reaching this test's
    // lambdas or its local backend.
    setDialogRunner({});
    scene.house().setMeshBackend(nullptr);
}

// In a shared scene the texture commands reach the other users as 90 (metres
// and degrees, an empty name to remove), and a 90 that comes in sets the
// part's picture and tile here.
TEST(HouseNodeCommands, TextureChangesGoToTheSharedScene)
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
    std::map<std::string, int> models, parts;
    scene.listModelIds(models, parts);
    ASSERT_TRUE(parts.count(floor));
    const int floorId = parts[floor];
    // The floor node is found by its model id, the same id the network mapping below uses.
    yake::graphics::ISceneNode* node = scene.getModelNode(floorId);
    ASSERT_TRUE(node);
    // A picture and tile are set so that an outgoing change has a name and sizes to carry.
    scene.house().setPartTexture(floor, "oak.jpg");
    scene.setPartTextureTransform(node, 1.2f, 0.6f, 0, 0, 0);

    std::vector<collab::EvtModelTextureChangeMsg> sent;
    // Every event sent goes through this sender. Only texture changes are copied, and each send
    // answers true.
    scene.net().setSender([&sent](const yake::net::NetEvent& e) {
        if (e.id() == collab::kTextureChange)
            sent.push_back(static_cast<const collab::EvtModelTextureChangeMsg&>(e));
        return true;
    });
    // Not shared yet: nothing goes out.
    setDialogRunner([](QDialog& d) { return dynamic_cast<CModifyTextureDlg&>(d).OnOK() ? 1 : 0; });
    ASSERT_TRUE(HouseNodeCommands::adjustTexture(scene, node, nullptr));
    EXPECT_TRUE(sent.empty());

    // Activating the network and mapping floorId to network id 77 makes the later commands send.
    scene.net().setActive(true);
    scene.net().mapIds(floorId, 77);
    setDialogRunner([](QDialog& d) {
        auto& dialog = dynamic_cast<CModifyTextureDlg&>(d);
        dialog.values.active = HOUSE3D::TextureAdjustValues::Horizontal;
        // With the proportion kept, 2.4 gives a height of 0.6 × 2.4 / 1.2 = 1.2.
        dialog.edit(1005)->setText("2.4");
        dialog.edit(1008)->setText("0.5");
        return dialog.OnOK() ? int(QDialog::Accepted) : int(QDialog::Rejected);
    });
    ASSERT_TRUE(HouseNodeCommands::adjustTexture(scene, node, nullptr));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].netId, 77);
    EXPECT_EQ(sent[0].texture.textureName, "oak.jpg");
    EXPECT_FLOAT_EQ(sent[0].texture.width, 2.4f);
    EXPECT_FLOAT_EQ(sent[0].texture.height, 1.2f);
    // Offset U was 0, so the 0.5 shift gives 0.5.
    EXPECT_NEAR(sent[0].texture.offsetU, 0.5f, 1e-5f);
    // The removal sends the same network id with an empty texture name.
    ASSERT_TRUE(HouseNodeCommands::removeTexture(scene, node));
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].netId, 77);
    EXPECT_EQ(sent[1].texture.textureName, "");

    // Another user's 90 for the part: picture and tile here, read back the same.
    collab::EvtModelTextureChangeMsg in;
    in.clientId = 2;
    in.netId = 77;
    // Fields in order: name, width, height, rotation, offset U, offset V, matching how they are
    // read back below.
    in.texture = {"brick.jpg", 2.0f, 1.0f, 45.0f, 0.25f, 0.0f};
    // Network id 77 maps back to floorId, so this is the part that changes.
    mag.onNetEvent(in.id(), in);
    EXPECT_EQ(scene.house().getPartTextureName(floor), "brick.jpg");
    const collab::SurfaceTexture back = mag.netPort().getPartTexture(floorId);
    EXPECT_EQ(back.textureName, "brick.jpg");
    EXPECT_FLOAT_EQ(back.width, 2.0f);
    EXPECT_FLOAT_EQ(back.height, 1.0f);
    EXPECT_FLOAT_EQ(back.rotation, 45.0f);
    EXPECT_NEAR(back.offsetU, 0.25f, 1e-5f);
    // A removal from another user; a 90 for a model that is no house part is ignored.
    in.texture = {"", 0, 0, 0, 0, 0};
    mag.onNetEvent(in.id(), in);
    EXPECT_EQ(scene.house().getPartTextureName(floor), "");
    EXPECT_FLOAT_EQ(mag.netPort().getPartTexture(floorId).width, 2.0f) << "a removal keeps the tile";
    // Id 12345 belongs to no part, so an empty texture comes back.
    EXPECT_EQ(mag.netPort().getPartTexture(12345).textureName, "");
    // Clearing the sender, the activity, the runner and the backend leaves no state behind for
    // later tests.
    scene.net().setSender(nullptr);
    scene.net().setActive(false);
    setDialogRunner({});
    scene.house().setMeshBackend(nullptr);
}

namespace {
::testing::Environment* const sceneFolder = ::testing::AddGlobalTestEnvironment(new SceneTestFolder);
}
