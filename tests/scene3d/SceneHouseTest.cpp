// The house in the 3D scene over the recording graphics world: building from
// the plan and from a scene's description, the parts as models, textures in
// metres, the wall cut, and a scene saved and opened again with its house.
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"
#include "scene3d/UpdateBakedMessage.h"
#include "bake/EntParam.h"

#include "house3d/CBackGroundWallMesh.h"
#include "house3d/CEdgeSubMesh.h"
#include "house3d/CHouse.h"
#include "house3d/CWallMesh.h"
#include "plan2d/PlanFile.h"
#include "plan2d/PlanModel.h"
#include "plan2d/WallOutline.h"
#include "platform/corelane/ISceneNode.h"
#include "platform/tessel/HouseSceneInfo.h"
#include "tests/house3d/FakeMeshBackend.h"
#include "tests/scene3d/SceneTestFolder.h"
#include "tests/support/RecordingGraphicsSystem.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using recording::RecordingWorld;
using yake::math::Vector3;

namespace {

// The house meshes become meshes the recording world can make entities of.
class WorldMeshBackend : public FakeMeshBackend
{
public:
    // Keeps only a reference to the world, so the world must outlive the backend; the fixture
    // declares `world` before `backend`, so it is built first and destroyed last.
    explicit WorldMeshBackend(RecordingWorld& world) : world_(world) {}
    // Records the geometry in the fake backend first, then registers a mesh of the same name in
    // the recording world with a zero origin and a unit size, so the scene can make entities of
    // each house mesh by name.
    void createMesh(const std::string& n, const HOUSE3D::MeshGeometry& g) override
    {
        FakeMeshBackend::createMesh(n, g);
        world_.addMesh(n, Vector3(0, 0, 0), Vector3(1, 1, 1));
    }

private:
    RecordingWorld& world_;
};

// Loads the two-room test plan and rebuilds its wall outlines before returning it; a failed load
// is only an EXPECT failure, so the test goes on with whatever the plan then holds.
PlanModel twoRooms()
{
    PlanModel plan;
    EXPECT_TRUE(loadPlanFile(plan, std::string(NESTIVA_TEST_DATA) + "/plan2d/two_rooms.txt"));
    rebuildWallOutlines(plan);
    return plan;
}

class SceneHouse : public ::testing::Test
{
protected:
    // The order matters: the graphics start names the "recording" system that `registration` has
    // already registered, `init3D` must follow it, and the mesh backend is set only once the scene
    // exists.
    SceneHouse()
    {
        SceneTestFolder::instance()->boxes.clear();
        scene().setGraphicsStart(GraphicsStart{"", "recording", "headless", 1000, 659});
        EXPECT_TRUE(mag.init3D(nullptr));
        scene().house().setMeshBackend(&backend);
    }
    // Detaches the backend in the destructor body, which runs before any member is destroyed, so
    // the house holds no pointer to `backend` while the members go.
    ~SceneHouse() override { scene().house().setMeshBackend(nullptr); }

    I3DScene& scene() { return mag.get3DScene(); }
    // `listModelIds` fills two maps; only the second, house part name to model id, is returned.
    std::map<std::string, int> houseParts()
    {
        std::map<std::string, int> models, parts;
        scene().listModelIds(models, parts);
        return parts;
    }

    // Shared with `registration`, which hands this world to the graphics system registered under
    // "recording".
    std::shared_ptr<RecordingWorld> world = std::make_shared<RecordingWorld>();
    recording::RecordingGraphicsSystem::Registration registration{"recording", world};
    WorldMeshBackend backend{*world};
    ISceneMag mag;
};

} // namespace

// The two-room plan gives 46 house parts but only 39 pick records, so parts and picks are counted
// separately throughout.
TEST_F(SceneHouse, BuildingTwiceLeavesOneHouseWithFreshIds)
{
    const PlanModel plan = twoRooms();
    scene().buildHouseFromPlan(plan);
    const auto first = houseParts();
    EXPECT_EQ(first.size(), 46u);
    EXPECT_EQ(scene().house().table().picks().size(), 39u);
    int highest = 0;
    for (const auto& [name, id] : first)
        highest = std::max(highest, id);

    // The rebuild takes the old parts out at once: each node and entity
    // destroyed once, the scene's lists and the collision world left with
    // the new house alone.
    const std::size_t nodesBefore = world->nodes.size(), entitiesBefore = world->entities.size();
    const int destroyedBefore = world->entitiesDestroyed;
    const std::size_t nodesGoneBefore = world->destroyedNodes.size();
    scene().buildHouseFromPlan(plan);
    const auto second = houseParts();
    ASSERT_EQ(second.size(), first.size());
    // Exactly the 46 old parts are destroyed: one entity each.
    EXPECT_EQ(world->entitiesDestroyed - destroyedBefore, 46);
    EXPECT_EQ(world->destroyedNodes.size() - nodesGoneBefore, 46u);
    // Copies only the names destroyed by the rebuild into a set; a set size of 46 equal to the
    // destroyed count shows no name was destroyed twice.
    const std::set<std::string> gone(world->destroyedNodes.begin() + long(nodesGoneBefore), world->destroyedNodes.end());
    EXPECT_EQ(gone.size(), 46u) << "no node destroyed twice";
    // Old parts removed and new ones added balance, so the node and entity totals return to what
    // they were after the first build.
    EXPECT_EQ(world->nodes.size(), nodesBefore);
    EXPECT_EQ(world->entities.size(), entitiesBefore);
    EXPECT_EQ(scene().registeredEntities().size(), 46u);
    std::size_t colliding = 0;
    // Counts the new parts that have a physics object; an equal total object count means no
    // collision object of the first house is left.
    for (const auto& [name, id] : second)
        colliding += scene().physics().hasObject(name);
    EXPECT_EQ(scene().physics().getObjectCount(), colliding);
    // Every new id is above the highest old one, so ids are not reused across rebuilds.
    for (const auto& [name, id] : second)
        EXPECT_GT(id, highest) << name;
    EXPECT_EQ(scene().house().table().picks().size(), 39u) << "pick ids restart";
}

TEST_F(SceneHouse, EmptyPlanGivesNoHouseAndUnequalListsRegisterNothing)
{
    // An empty plan builds no house, and registering one node against an empty list is refused.
    scene().buildHouseFromPlan(PlanModel());
    EXPECT_FALSE(scene().hasHouse());
    EXPECT_TRUE(houseParts().empty());
    std::vector<yake::graphics::ISceneNode*> nodes{world->createSceneNode("lonely", nullptr)};
    EXPECT_FALSE(scene().registerHouseParts(nodes, {}));
}

TEST_F(SceneHouse, TextureTransformInMetresAndTexturesByName)
{
    scene().buildHouseFromPlan(twoRooms());
    const auto parts = houseParts();
    const std::string floor = scene().house().house()->getRooms().at(0)->getFloor().getName();
    yake::graphics::ISceneNode* node = scene().getModelNode(parts.at(floor));
    ASSERT_TRUE(node);
    // Arguments are width and height in metres, rotation, then u and v offsets; reading them back
    // must give the same metres.
    scene().setPartTextureTransform(node, 1.2f, 0.6f, 30, 0.5f, 0);
    float w = 0, h = 0, r = 0, u = 0, v = 0;
    ASSERT_TRUE(scene().getPartTextureTransform(node, w, h, r, u, v));
    EXPECT_FLOAT_EQ(w, 1.2f);
    EXPECT_FLOAT_EQ(h, 0.6f);
    EXPECT_FLOAT_EQ(r, 30);
    EXPECT_FLOAT_EQ(u, 0.5f);
    const auto* part = scene().house().table().find(floor);
    // The mesh stores 75 for the 1.2 m width, a factor of 62.5 applied once by the scene, not
    // again on the way back.
    EXPECT_FLOAT_EQ(part->mesh->getTextureWidth(), 75.0f) << "converted once, at the scene";

    scene().setTextureByName(floor, "oak.jpg");
    EXPECT_EQ(part->mesh->getTextureName(), "oak.jpg");
    // An unknown part name is only exercised here; no result is checked.
    scene().setTextureByName("nobody", "oak.jpg");
    yake::graphics::ISceneNode* stranger = world->createSceneNode("stranger", nullptr);
    // A node that is not a house part has no texture transform.
    EXPECT_FALSE(scene().getPartTextureTransform(stranger, w, h, r, u, v));
}

TEST_F(SceneHouse, ARectangleDraggedOverAWindowBecomesAPanel)
{
    scene().buildHouseFromPlan(twoRooms());
    I3DHouseMag& house = scene().house();
    // A face with a window that the ray meets before any other wall plane
    // (faces in one plane go to the later name).
    const HOUSE3D::CWallMesh* face = nullptr;
    HOUSE3D::Vec3 n, centre, d;
    // Starts the ray 40 units out along the face normal and divides the offset by 40, so the
    // direction is the reversed normal, of unit length when the normal is.
    auto rayTo = [&](const HOUSE3D::Vec3& p) {
        const Vector3 target(p.x, p.y, p.z);
        const Vector3 origin = target + Vector3(n.x, n.y, n.z) * 40.0f;
        yake::math::Ray ray;
        ray.origin = origin;
        ray.direction = (target - origin) / 40.0f;
        world->cameras[0]->ray = ray;
    };
    const HOUSE3D::CWallMesh* firstCandidate = nullptr;
    for (const auto& [id, wall] : house.house()->getWalls())
        for (const auto& [k, f] : wall->getFaces()) {
            if (face || f->getOpeningCorners().size() < 2)
                continue;
            if (!firstCandidate)
                firstCandidate = f.get();
            // The last opening is taken as the window; `d` is half its diagonal, and the ray aims
            // 1.5 half-widths to its side, on the face but off the window.
            const auto& opening = f->getOpeningCorners().rbegin()->second;
            n = f->getNormal();
            centre = (opening.first + opening.second) * 0.5f;
            d = (opening.second - opening.first) * 0.5f;
            rayTo(centre - HOUSE3D::Vec3(d.x * 1.5f, 0, d.z * 1.5f));
            scene().beginWallCut(100, 100);
            if (house.pickedFaceName() == f->getName())
                face = f.get();
            scene().finishWallCut();
        }
    ASSERT_TRUE(face);
    // Wall 0 lies in one plane with wall 1: the face under the cursor is still the one picked.
    EXPECT_EQ(face, firstCandidate);
    // The cut began at x = 100 of a 1000-pixel-wide view, so the camera was asked for a ray at
    // 0.1.
    EXPECT_FLOAT_EQ(world->cameras[0]->lastRayX, 0.1f);
    EXPECT_TRUE(face->getPanels().empty()) << "no drag, no panel";
    const std::size_t picksBefore = house.table().picks().size();
    // Corners 1.5 half-widths to each side and 30 units beyond the window's half height enclose
    // the whole window, so the panel gets a hole shaped like it.
    const float rise = std::fabs(d.y) + 30;
    rayTo(centre - HOUSE3D::Vec3(d.x * 1.5f, rise, d.z * 1.5f));
    scene().beginWallCut(100, 100);
    rayTo(centre + HOUSE3D::Vec3(d.x * 1.5f, rise, d.z * 1.5f));
    scene().dragWallCut(200, 200);
    scene().finishWallCut();
    ASSERT_EQ(face->getPanels().size(), 1u);
    const std::string panel = face->getPanels().begin()->second->getName();
    EXPECT_EQ(houseParts().count(panel), 1u);
    // The new panel takes exactly one more pick record.
    EXPECT_EQ(house.table().picks().size(), picksBefore + 1);
    EXPECT_EQ(house.getCollisionShapeType(panel), 0);
    // The panel has a hole shaped like the window.
    Tessel::HouseSceneInfo info;
    ASSERT_TRUE(scene().getHouse(info));
    // Loading a fresh house from the saved description checks that the panel is part of what
    // `getHouse` writes.
    HOUSE3D::CHouse restored;
    restored.load(info);
    bool found = false;
    for (const auto& [id, wall] : restored.getWalls())
        for (const auto& [k, f] : wall->getFaces())
            found = found || (f->getName() == face->getName() && f->getPanels().size() == 1);
    EXPECT_TRUE(found) << "the panel is saved with the house";

    // Begun twice without a cut: the first one is dropped, nothing breaks.
    rayTo(centre);
    scene().beginWallCut(100, 100);
    scene().beginWallCut(100, 100);
    scene().finishWallCut();
    EXPECT_EQ(face->getPanels().size(), 1u);
}

TEST_F(SceneHouse, AWallsEdgesNearestUnderTheCursorCutNothing)
{
    // From inside an exterior wall looking inwards, the plane of the wall's
    // edges comes before its inner face: no face is picked, so the drag and
    // the release add no panel.
    scene().buildHouseFromPlan(twoRooms());
    I3DHouseMag& house = scene().house();
    // Looks for an edge submesh of an exterior wall whose pick carries a normal, giving a point
    // and an outward direction to aim from.
    const HOUSE3D::PickInfo* edges = nullptr;
    for (const auto& [name, part] : house.table().parts()) {
        const HOUSE3D::PickInfo& pick = house.table().picks()[std::size_t(part.pickId)];
        if (!edges && dynamic_cast<HOUSE3D::CEdgeSubMesh*>(part.mesh) &&
            pick.kind == HOUSE3D::PickInfo::kExteriorWall && pick.normal.length() > 0.5f)
            edges = &pick;
    }
    ASSERT_TRUE(edges);
    // Places the ray origin `outside` units along the edge normal at height 100 and sends it
    // horizontally back against the normal.
    auto rayFrom = [&](float outside) {
        const HOUSE3D::Vec3 from = edges->point + edges->normal * outside;
        yake::math::Ray ray;
        ray.origin = Vector3(from.x, 100, from.z);
        ray.direction = Vector3(-edges->normal.x, 0, -edges->normal.z);
        world->cameras[0]->ray = ray;
    };
    // From outside, the outer face's plane comes first: it is picked.
    rayFrom(40);
    scene().beginWallCut(100, 100);
    EXPECT_FALSE(house.pickedFaceName().empty());
    scene().finishWallCut();
    // Part count before the failed cut; an unchanged count later shows no panel part was added.
    const std::size_t parts = house.table().parts().size();
    rayFrom(5);
    scene().beginWallCut(100, 100);
    EXPECT_TRUE(house.pickedFaceName().empty());
    scene().dragWallCut(300, 300);
    scene().finishWallCut();
    EXPECT_EQ(house.table().parts().size(), parts);
    for (const auto& [id, wall] : house.house()->getWalls())
        for (const auto& [k, f] : wall->getFaces())
            EXPECT_TRUE(f->getPanels().empty()) << f->getName();
}

TEST_F(SceneHouse, AHouseFromADescriptionRegistersAsFromThePlan)
{
    scene().buildHouseFromPlan(twoRooms());
    // The name is set between the two builds, and the second build keeps it.
    scene().house().houseName = "two_rooms.txt";
    scene().buildHouseFromPlan(twoRooms());
    Tessel::HouseSceneInfo info;
    ASSERT_TRUE(scene().getHouse(info));
    const auto before = scene().house().table().picks();

    // Clearing removes the house but keeps its name, which `buildHouseFromScene` then leaves in
    // place.
    scene().clearScene();
    EXPECT_FALSE(scene().hasHouse());
    EXPECT_EQ(scene().getHouseName(), "two_rooms.txt") << "without a house, the name kept";
    scene().buildHouseFromScene(info);
    EXPECT_EQ(houseParts().size(), 46u);
    const auto& after = scene().house().table().picks();
    ASSERT_EQ(after.size(), before.size());
    // The rebuilt pick table matches the original kind by kind, in the same order.
    for (std::size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(after[i].kind, before[i].kind) << i;
    EXPECT_EQ(scene().getHouseName(), "two_rooms.txt");
    Tessel::HouseSceneInfo again;
    ASSERT_TRUE(scene().getHouse(again));
    // Describing the rebuilt house again gives exactly the first description, so a save and open
    // round trip loses nothing.
    EXPECT_EQ(again, info);
}

namespace {
::testing::Environment* const sceneFolder = ::testing::AddGlobalTestEnvironment(new SceneTestFolder);
}

TEST_F(SceneHouse, EveryBakedHousePartTakesItsLightMap)
{
    // The bake hands back one record per house part (its mesh kept); the
    // engine names entities apart from their parts.
    scene().buildHouseFromPlan(twoRooms());
    std::vector<yake::graphics::ISceneNode*> nodes;
    scene().collectHouseNodes(nodes);
    ASSERT_EQ(nodes.size(), 46u);
    auto records = std::make_shared<UpdateBakedMessage::Records>();
    std::map<std::string, std::string> expected;
    for (yake::graphics::ISceneNode* node : nodes)
        for (yake::graphics::IEntity* entity : node->getAttachedEntities()) {
            // Entity names differ from node names, so each record carries the node's name in
            // `name` and the entity's address in `word`.
            ASSERT_NE(entity->getName(), node->getName());
            bake::EntParam r;
            r.word = reinterpret_cast<std::uintptr_t>(entity);
            r.entity = reinterpret_cast<Ogre::Entity*>(&r); // any non-null engine entity
            r.keepMesh = 1;
            r.name = node->getName();
            // Each record's light map is "lm" plus its index; the part is expected to end up with
            // that name plus ".jpg".
            const std::string map = "lm" + std::to_string(records->size());
            r.subMeshes = {{0, "m", "m", map}};
            expected[node->getName()] = map + ".jpg";
            records->push_back(r);
        }
    // A record whose entity went during the bake, and one without a
    // per-submesh record, light nothing.
    records->back().entity = nullptr;
    records->front().subMeshes.clear();
    const std::set<std::string> skipped = {records->back().name, records->front().name};
    scene().onUpdateBaked(std::make_shared<UpdateBakedMessage>(records));
    for (const auto& [name, map] : expected) {
        const auto* part = scene().house().table().find(name);
        ASSERT_TRUE(part) << name;
        EXPECT_EQ(part->mesh->getLightMapName(), skipped.count(name) ? std::string() : map) << name;
    }
}
