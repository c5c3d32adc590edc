// Picking, dragging and dropping pictures with the house in the scene, over
// the recording graphics world: the house parts collide with their real
// geometry, wall faces as planes that the house trims to the face (door
// openings let rays and models through), hidden walls do not block, a hit
// inside a background-wall panel names the panel, and a dropped picture
// textures the part under the cursor.
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"

#include "house3d/CBackGroundWallMesh.h"
#include "house3d/CHouse.h"
#include "house3d/CWallMesh.h"
#include "plan2d/PlanFile.h"
#include "plan2d/PlanModel.h"
#include "plan2d/WallOutline.h"
#include "platform/corelane/ISceneNode.h"
#include "tests/house3d/FakeMeshBackend.h"
#include "tests/scene3d/SceneTestFolder.h"
#include "tests/scene3d/physics/PhysicsTestSupport.h"
#include "tests/support/RecordingGraphicsSystem.h"

#include <gtest/gtest.h>

#include <array>
#include <set>

using recording::RecordingCamera;
using recording::RecordingWorld;
using yake::math::Vector3;

namespace {

Vector3 v3(const HOUSE3D::Vec3& p)
{
    return Vector3(p.x, p.y, p.z);
}

// The house meshes become meshes the recording world makes entities of, and
// the collision world reads their triangles.
class WorldMeshBackend : public FakeMeshBackend
{
public:
    explicit WorldMeshBackend(RecordingWorld& world) : world_(world) {}
    void createMesh(const std::string& n, const HOUSE3D::MeshGeometry& g) override
    {
        FakeMeshBackend::createMesh(n, g);
        world_.addMesh(n, Vector3(0, 0, 0), Vector3(1, 1, 1));
    }
    bool read(const std::string& name, yake::bulletphyics::MeshBuffers& out) const
    {
        const auto it = meshes.find(name);
        if (it == meshes.end() || it->second.indices.empty())
            return false;
        std::vector<std::array<float, 3>> positions;
        for (const HOUSE3D::Vec3& p : it->second.positions)
            positions.push_back({p.x, p.y, p.z});
        out = {};
        out.hasShared = true;
        out.shared = physics_test::givenVertices(positions);
        out.subMeshes.push_back(physics_test::givenIndices(it->second.indices, 32, true));
        return true;
    }

private:
    RecordingWorld& world_;
};

IInputMsg message(int kind, int x, int y, std::initializer_list<int> buttons = {}, std::initializer_list<int> keys = {})
{
    IInputMsg m;
    m.view = IInputMsg::VIEW_3D;
    m.kind = kind;
    m.x = x;
    m.y = y;
    for (int b : buttons)
        m.buttons[m.buttonCount++] = b;
    for (int k : keys)
        m.keys[m.keyCount++] = k;
    if (kind == IInputMsg::BUTTON_DOWN || kind == IInputMsg::BUTTON_UP)
        m.button = 0;
    return m;
}

class NoCursor : public ICursorPort
{
public:
    void captureMouse() override {}
    void releaseMouse() override {}
    Point cursorPos() const override { return {}; }
    void setCursorPos(const Point&) override {}
    void showCursor(bool) override {}
};

// Two rooms with a door in the wall between them, and a window.
class SceneHouseInteraction : public ::testing::Test
{
protected:
    SceneHouseInteraction()
    {
        SceneTestFolder::instance()->boxes.clear();
        world->addMesh("box.mesh", Vector3(0, 0, 0), Vector3(100, 100, 100));
        world->addMesh("small.mesh", Vector3(0, 0, 0), Vector3(20, 20, 20));
        world->addMesh("CollisionFlag.mesh", Vector3(0, 0, 0), Vector3(4, 4, 4));
        scene().physics().getConverter().setReader(
            [this](const std::string& name, yake::bulletphyics::MeshBuffers& out, std::string& error) {
                if (name == "box.mesh" || name == "small.mesh") {
                    const float size = name == "box.mesh" ? 100 : 20;
                    out = physics_test::givenBoxMesh(size, size, size);
                    return true;
                }
                if (backend.read(name, out))
                    return true;
                error = "no such mesh";
                return false;
            });
        scene().setGraphicsStart(GraphicsStart{"", "recording", "headless", 1000, 659});
        EXPECT_TRUE(mag.init3D(nullptr));
        scene().house().setMeshBackend(&backend);
        scene().setCursorPort(&cursor);
        PlanModel plan;
        EXPECT_TRUE(loadPlanFile(plan, std::string(NESTIVA_TEST_DATA) + "/plan2d/two_rooms.txt"));
        rebuildWallOutlines(plan);
        scene().buildHouseFromPlan(plan);
        // The face of the wall between the rooms that has the door, its
        // normal n, the door's centre and the direction along the wall.
        for (const auto& [id, wall] : house().house()->getWalls())
            for (const auto& [k, f] : wall->getFaces())
                if (!doorFace && !wall->isExterior() && f->getOpeningCorners().size() > 1)
                    doorFace = f.get();
        if (!doorFace)
            return;
        const auto& door = doorFace->getOpeningCorners().at(1);
        doorCentre = v3((door.first + door.second) * 0.5f);
        normal = v3(doorFace->getNormal());
        along = normal.crossProduct(Vector3::UNIT_Y).normalisedCopy();
        doorHalfWidth = 0.5f * v3(door.second - door.first).dotProduct(along);
        if (doorHalfWidth < 0)
            doorHalfWidth = -doorHalfWidth;
    }
    ~SceneHouseInteraction() override { scene().house().setMeshBackend(nullptr); }

    I3DScene& scene() { return mag.get3DScene(); }
    I3DHouseMag& house() { return scene().house(); }
    RecordingCamera& camera() { return *world->cameras.at(0); }
    // The camera on the door face's side of the wall, `back` units off it,
    // looking straight at the wall through `target`.
    void lookAtWall(const Vector3& target, float back = 150)
    {
        camera().position = target + normal * back;
        camera().ray.origin = camera().position;
        camera().ray.direction = -normal;
    }
    int partId(const std::string& name)
    {
        std::map<std::string, int> models, parts;
        scene().listModelIds(models, parts);
        const auto it = parts.find(name);
        return it == parts.end() ? -1 : it->second;
    }
    void press(int x, int y)
    {
        IInputMsg m = message(IInputMsg::BUTTON_DOWN, x, y, {0});
        scene().onLeftDown(m);
    }
    void release(int x, int y)
    {
        IInputMsg m = message(IInputMsg::BUTTON_UP, x, y);
        scene().onLeftUp(m);
    }
    int addModel(const std::string& mesh, const Vector3& at)
    {
        const int id = scene().createModelFromResource(mesh);
        scene().setModelPosition(id, at);
        return id;
    }
    int visibleMarkers()
    {
        int n = 0;
        for (auto* m : scene().collisionMarkers())
            n += m->isVisible() ? 1 : 0;
        return n;
    }
    std::set<std::string> contactNames()
    {
        std::set<std::string> names;
        for (const CollisionContact& c : scene().lastContacts()) {
            names.insert(c.entityNameA);
            names.insert(c.entityNameB);
        }
        return names;
    }

    std::shared_ptr<RecordingWorld> world = std::make_shared<RecordingWorld>();
    recording::RecordingGraphicsSystem::Registration registration{"recording", world};
    WorldMeshBackend backend{*world};
    ISceneMag mag;
    NoCursor cursor;
    const HOUSE3D::CWallMesh* doorFace = nullptr;
    Vector3 doorCentre, normal, along;
    float doorHalfWidth = 0;
};

} // namespace

TEST_F(SceneHouseInteraction, WallsBlockPicksUnlessHiddenOrOpen)
{
    ASSERT_TRUE(doorFace);
    ASSERT_GT(doorHalfWidth, 15);
    // Behind the door: the ray crosses the wall's planes inside the opening.
    const Vector3 behindDoor = doorCentre - normal * 150;
    const int model = addModel("box.mesh", behindDoor);
    lookAtWall(doorCentre);
    press(500, 300);
    EXPECT_EQ(scene().selectedModel, model) << "seen through the door";
    release(500, 300);

    // Behind solid wall: the wall's face is nearest; a press selects nothing.
    const Vector3 beside = doorCentre + along * (doorHalfWidth + 60);
    scene().setModelPosition(model, beside - normal * 150);
    lookAtWall(beside);
    const int hit = scene().pickModel(500, 300);
    ASSERT_GE(hit, 0);
    EXPECT_TRUE(scene().isHousePart(hit));
    EXPECT_EQ(scene().getModelNode(hit)->getName(), doorFace->getName());
    press(500, 300);
    EXPECT_EQ(scene().selectedModel, -1);
    release(500, 300);

    // Interior walls hidden: the wall no longer blocks.
    house().setShowInteriorWalls(false);
    house().updateVisibility(scene().getCamera());
    EXPECT_EQ(scene().pickModel(500, 300), model);
    house().setShowInteriorWalls(true);
    house().updateVisibility(scene().getCamera());
    EXPECT_EQ(scene().pickModel(500, 300), hit);
}

TEST_F(SceneHouseInteraction, AModelPushedIntoAWallIsMarkedButNotInTheDoor)
{
    ASSERT_TRUE(doorFace);
    // A small model floating in the door opening crosses both faces' planes
    // but touches no wall.
    const int model = addModel("small.mesh", doorCentre);
    yake::graphics::ISceneNode* node = scene().getModelNode(model);
    scene().afterModelMoved(node);
    EXPECT_EQ(scene().lastContactCount(), 0) << "contacts off the faces are dropped";
    EXPECT_EQ(visibleMarkers(), 0);

    // Dragged along the wall into its solid part: contacts with the wall's
    // faces, markers at their points. The camera stands in the room, above
    // the model's height.
    camera().position = doorCentre + normal * 150 + Vector3(0, 60, 0);
    camera().ray.origin = camera().position;
    camera().ray.direction = (doorCentre - camera().position).normalisedCopy();
    press(500, 300);
    ASSERT_EQ(scene().dragModel, model);
    const Vector3 inWall = doorCentre + along * (doorHalfWidth + 40);
    camera().ray.direction = (inWall - camera().position).normalisedCopy();
    IInputMsg drag = message(IInputMsg::MOUSE_MOVE, 600, 300, {0}, {'H'});
    scene().dispatcher().dispatch(drag);
    Vector3 p;
    scene().getModelPosition(model, p);
    EXPECT_NEAR(p.y, doorCentre.y, 1e-3) << "the height is kept";
    EXPECT_NEAR((p - inWall).length(), 0, 1);
    EXPECT_GE(scene().lastContactCount(), 1);
    const std::set<std::string> names = contactNames();
    EXPECT_TRUE(names.count(node->getName()));
    EXPECT_TRUE(names.count(doorFace->getName())) << "the face in front of the camera is touched";
    EXPECT_GT(visibleMarkers(), 0);
    for (const CollisionContact& c : scene().lastContacts())
        for (const Vector3& point : c.points)
            EXPECT_LT(std::abs((point - inWall).dotProduct(along)), 12) << "contact points on the model";
    release(600, 300);
}

TEST_F(SceneHouseInteraction, DroppedPicturesTextureThePartUnderTheCursor)
{
    ASSERT_TRUE(doorFace);
    physics_test::ScopedLog log;
    backend.pictures["tall.png"] = {256, 512};
    const Vector3 beside = doorCentre + along * (doorHalfWidth + 60);
    auto drop = [&](const std::string& picture) {
        scene().pendingPicture = picture;
        scene().pendingDropKind = ISceneMag::KIND_PICTURE;
        release(500, 300);
        EXPECT_EQ(scene().pendingDropKind, -1);
    };
    const auto* face = house().table().find(doorFace->getName());
    ASSERT_TRUE(face);

    // A picture the engine cannot find: nothing applied, the reason logged.
    lookAtWall(beside);
    const std::string before = face->mesh->getTextureName();
    drop("gone.png");
    EXPECT_EQ(face->mesh->getTextureName(), before);
    EXPECT_TRUE(log->has("gone.png was not applied"));

    // 256 x 512 pixels on the wall: 1 m wide, 2 m high.
    drop("tall.png");
    EXPECT_EQ(doorFace->getTextureName(), "tall.png");
    float w = 0, h = 0, r = 0, u = 0, v = 0;
    ASSERT_TRUE(scene().getPartTextureTransform(scene().getModelNode(partId(doorFace->getName())), w, h, r, u, v));
    EXPECT_FLOAT_EQ(w, 1);
    EXPECT_FLOAT_EQ(h, 2);

    // Onto a model: discarded.
    const int model = addModel("box.mesh", beside + normal * 60);
    backend.pictures["wide.png"] = {512, 256};
    drop("wide.png");
    EXPECT_EQ(doorFace->getTextureName(), "tall.png");
    scene().removeModel(model);

    // A panel cut around the door: a hit inside it names the panel, which
    // takes the picture; the face keeps its own.
    const float rise = 40;
    camera().ray.origin = doorCentre - along * (doorHalfWidth + 30) + Vector3(0, -doorCentre.y + 5, 0) + normal * 40;
    camera().ray.direction = -normal;
    scene().beginWallCut(100, 100);
    ASSERT_EQ(house().pickedFaceName(), doorFace->getName());
    camera().ray.origin = doorCentre + along * (doorHalfWidth + 30) + Vector3(0, doorCentre.y + rise, 0) + normal * 40;
    scene().dragWallCut(200, 200);
    scene().finishWallCut();
    ASSERT_EQ(doorFace->getPanels().size(), 1u);
    const std::string panel = doorFace->getPanels().begin()->second->getName();
    lookAtWall(doorCentre + along * (doorHalfWidth + 15));
    const int picked = scene().pickEntity(500, 300);
    ASSERT_GE(picked, 0);
    EXPECT_EQ(scene().getModelNode(picked)->getName(), panel);
    drop("wide.png");
    EXPECT_EQ(house().table().find(panel)->mesh->getTextureName(), "wide.png");
    EXPECT_EQ(doorFace->getTextureName(), "tall.png");
}

namespace {
::testing::Environment* const sceneFolder = ::testing::AddGlobalTestEnvironment(new SceneTestFolder);
}
