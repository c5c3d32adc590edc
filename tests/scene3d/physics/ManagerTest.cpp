// The collision manager: registration by shape type, refusals that register
// nothing and stay quiet afterwards, contacts of the moved model only, rays
// nearest first, and the replacement, removal and limits of objects.
#include "scene3d/physics/IPhysicsEngineMag.h"
#include "scene3d/physics/Icollisionshapeobject.h"
#include "scene3d/physics/PlainCollisionNode.h"

#include "tests/scene3d/physics/PhysicsTestSupport.h"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>
#include <BulletCollision/CollisionDispatch/btCollisionWorld.h>
#include <BulletCollision/CollisionShapes/btBoxShape.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using namespace physics_test;
using yake::bulletphyics::Ray;
using yake::math::Quaternion;
using yake::math::Vector3;

namespace {

// The box text for a name the manager does not know.
const std::string kNotInWorld = "error,ISceneNode not exit in physicsworld";
// The box text for a shape type outside 1 to 7.
const std::string kBadType = "error,IPhysicsEngineMag.cpp.line 52";

// Each test gets three meshes: a unit cube, a wall face 10 by 3, and buffers with no triangles at
// all.
class Manager : public ::testing::Test {
protected:
    Manager()
    {
        library.meshes["cube"] = givenBoxMesh(1, 1, 1);
        library.meshes["face"] = givenWallFace(10, 3);
        library.meshes["empty"] = MeshBuffers();
    }

    // A node of the given mesh whose entity bounds are a unit box about its origin with radius
    // 0.5, the bounds the box and sphere types use; it is returned by value, so each test keeps
    // its node alive itself.
    PlainCollisionNode node(const std::string& name, const std::string& mesh, const Vector3& at)
    {
        CollisionEntity e;
        e.meshName = mesh;
        e.boxCentre = Vector3(0, 0, 0);
        e.boxSize = Vector3(1, 1, 1);
        e.boundingRadius = 0.5f;
        PlainCollisionNode n(name, e);
        n.position = at;
        return n;
    }

    // As the scene does after a model moved: sync, wake it, collide, sleep.
    std::vector<CollisionContact> moved(const std::vector<PlainCollisionNode*>& all, PlainCollisionNode& n)
    {
        // Every node passed is synced first, so the world sees current poses before only n is
        // woken for the query.
        for (PlainCollisionNode* each : all)
            physics.syncObject(*each);
        // The values 2 then 1 are passed as the scene passes them around a contact query; contacts
        // are read after n is set back.
        physics.setActivation(n, 2);
        physics.collide();
        physics.setActivation(n, 1);
        return physics.getContacts();
    }

    std::vector<std::string> rayNames(const Vector3& from, const Vector3& dir, float length)
    {
        // Hits come back nearest first, so names keep that order.
        physics.rayTest(Ray{from, dir}, length);
        std::vector<std::string> names;
        for (const RayHit& h : physics.getRayHits())
            names.push_back(h.entityName);
        return names;
    }

    MeshLibrary library;
    // physics is built after library, so the reader it takes refers to a live library; the world
    // bounds are 100000 either way on every axis.
    IPhysicsEngineMag physics{-100000, -100000, -100000, 100000, 100000, 100000, library.reader()};
};

TEST_F(Manager, EveryShapeTypeRegistersAndAStrangerIsTypeZero)
{
    BoxCatcher boxes;
    for (int type = 1; type <= 7; ++type) {
        // Type 7 takes the wall face, the others the cube; nodes stand 10 apart so none touch.
        PlainCollisionNode n = node("n" + std::to_string(type), type == 7 ? "face" : "cube",
                                    Vector3(10.0f * type, 0, 0));
        EXPECT_TRUE(physics.addEntity(n, type)) << type;
        EXPECT_EQ(physics.getShapeType(n), type);
    }
    EXPECT_EQ(physics.getObjectCount(), 7u);
    // An unknown name answers type 0 without a box.
    EXPECT_EQ(physics.getShapeType("stranger"), 0);
    // No registration showed a box.
    EXPECT_TRUE(boxes.texts.empty());
    // Every object sleeps after it was added.
    EXPECT_EQ(physics.getObject("n3")->getActivationState(), ISLAND_SLEEPING);
}

TEST_F(Manager, TypeOutsideOneToSevenIsRefusedWithItsBox)
{
    // Each refused type, 0, 8 or -1, shows exactly one box and leaves nothing registered.
    for (int type : {0, 8, -1}) {
        BoxCatcher boxes;
        PlainCollisionNode n = node("odd", "cube", {0, 0, 0});
        EXPECT_FALSE(physics.addEntity(n, type));
        EXPECT_EQ(boxes.texts, std::vector<std::string>{kBadType});
        EXPECT_EQ(physics.getObjectCount(), 0u);
        EXPECT_FALSE(physics.hasObject("odd"));
    }
}

TEST_F(Manager, UnknownNodeGivesOneOrTwoBoxes)
{
    // An unknown name shows one box for an activation but two for a removal, unless an earlier
    // type lookup recorded it; each case uses its own name so none sees another's lookup.
    struct Case { const char* what; bool lookedUp; bool remove; std::size_t boxes; };
    const Case cases[] = {
        {"activation of a node never added", false, false, 1},
        {"removal of a node never added", false, true, 2},
        {"removal after a type lookup recorded the name", true, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BoxCatcher boxes;
        const std::string name = std::string("ghost-") + c.what;
        if (c.lookedUp) {
            EXPECT_EQ(physics.getShapeType(name), 0);
        }
        if (c.remove)
            physics.removeEntity(name, false);
        else
            physics.setActivation(name, 2);
        EXPECT_EQ(boxes.texts, std::vector<std::string>(c.boxes, kNotInWorld));
    }
}

TEST_F(Manager, RefusedNodeIsDraggedWithoutBoxesUntilRemoved)
{
    // Four refusals, each logged with its reason: a mesh with no triangles, a node without an
    // entity, a mesh the library lacks, and a negative box size for the box type.
    BoxCatcher boxes;
    ScopedLog log;
    PlainCollisionNode hollow = node("hollow", "empty", {0, 0, 0});
    PlainCollisionNode bare("bare", CollisionEntity());
    bare.hasEntity = false;
    PlainCollisionNode unreadable = node("unreadable", "missing", {0, 0, 0});
    PlainCollisionNode flat = node("flat", "cube", {0, 0, 0});
    flat.entity.boxSize = Vector3(-1, 1, 1);
    struct Case { PlainCollisionNode* n; int type; const char* why; };
    const Case cases[] = {
        {&hollow, 6, "mesh empty has no triangles"},
        {&bare, 6, "node bare carries no entity"},
        {&unreadable, 5, "mesh missing cannot be read"},
        {&flat, 1, "node flat: its entity's bounds are not usable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // A refused node must stay quiet: sync, activation, collision and removal show no box and
        // give no contacts.
        EXPECT_FALSE(physics.addEntity(*c.n, c.type));
        EXPECT_TRUE(log->has(c.why));
        EXPECT_EQ(physics.getShapeType(*c.n), 0);
        const std::vector<CollisionContact> contacts = moved({c.n}, *c.n);
        EXPECT_TRUE(contacts.empty());
        // Removal with true forgets the refused name, so the later removal of hollow treats it as
        // unknown and shows the two boxes of an unknown removal.
        physics.removeEntity(*c.n, true);
    }
    EXPECT_TRUE(boxes.texts.empty());
    EXPECT_EQ(physics.getObjectCount(), 0u);
    // Removal forgot it: the name is a stranger again.
    physics.removeEntity(hollow, false);
    EXPECT_EQ(boxes.texts, std::vector<std::string>(2, kNotInWorld));
}

TEST_F(Manager, TouchingModelsGiveOneContactNamingBothAndApartNone)
{
    PlainCollisionNode a = node("a", "cube", {0, 0, 0});
    PlainCollisionNode b = node("b", "cube", {5, 0, 0});
    ASSERT_TRUE(physics.addEntity(a, 6));
    ASSERT_TRUE(physics.addEntity(b, 6));
    // At 5 apart the unit cubes do not touch.
    EXPECT_TRUE(moved({&a, &b}, b).empty());

    // At 0.9 apart a reaches x = 0.5 and b starts at 0.4, so the overlap is 0.4 to 0.5; every
    // contact point must lie there, with 0.01 of slack.
    b.position = Vector3(0.9f, 0, 0);
    std::vector<CollisionContact> contacts = moved({&a, &b}, b);
    ASSERT_EQ(contacts.size(), 1u);
    // The pair's order is not fixed, so both names are compared as a set.
    const std::set<std::string> names{contacts[0].entityNameA, contacts[0].entityNameB};
    EXPECT_EQ(names, (std::set<std::string>{"a", "b"}));
    ASSERT_FALSE(contacts[0].points.empty());
    for (const Vector3& p : contacts[0].points) {
        EXPECT_GE(p.x, 0.39f);
        EXPECT_LE(p.x, 0.51f);
    }

    b.position = Vector3(3, 0, 0);
    EXPECT_TRUE(moved({&a, &b}, b).empty());
}

TEST_F(Manager, OldPairOfTwoSleepersIsStillListed)
{
    PlainCollisionNode a = node("a", "cube", {0, 0, 0});
    PlainCollisionNode b = node("b", "cube", {0.9f, 0, 0});
    PlainCollisionNode c = node("c", "cube", {20, 0, 0});
    for (PlainCollisionNode* n : {&a, &b, &c})
        ASSERT_TRUE(physics.addEntity(*n, 6));
    // a and b touch and give one contact while c stands apart.
    ASSERT_EQ(moved({&a, &b, &c}, b).size(), 1u);
    // c moves alone; the sleeping pair keeps its manifold and is listed, naming neither c.
    c.position = Vector3(25, 0, 0);
    // Moving c alone still lists the sleeping pair a, b from its kept manifold, and no contact
    // names c.
    const std::vector<CollisionContact> contacts = moved({&a, &b, &c}, c);
    ASSERT_EQ(contacts.size(), 1u);
    EXPECT_NE(contacts[0].entityNameA, "c");
    EXPECT_NE(contacts[0].entityNameB, "c");
}

TEST_F(Manager, RayReturnsEveryModelNearestFirstAndNothingWhenItMisses)
{
    PlainCollisionNode far = node("far", "cube", {3, 0, 0});
    PlainCollisionNode nearer = node("near", "cube", {0, 0, 0});
    ASSERT_TRUE(physics.addEntity(far, 6));
    // The near cube is a box shape (type 1) and the far one a mesh shape (type 6), so the order
    // comes from distance, not type.
    ASSERT_TRUE(physics.addEntity(nearer, 1));
    EXPECT_EQ(rayNames({-5, 0, 0}, {1, 0, 0}, 20).front(), "near");
    EXPECT_EQ(rayNames({-5, 0, 0}, {1, 0, 0}, 20).back(), "far");
    // These hits belong to the last ray, which is the same as the first.
    const std::vector<RayHit>& hits = physics.getRayHits();
    for (std::size_t i = 1; i < hits.size(); ++i)
        EXPECT_LE(hits[i - 1].hitFraction, hits[i].hitFraction);
    // The ray from x = -5 meets the near cube at its face x = -0.5.
    EXPECT_NEAR(hits.front().hitPoint.x, -0.5f, 1e-4);
    // At y = 4 the ray passes above both cubes, which span y from -0.5 to 0.5.
    EXPECT_TRUE(rayNames({-5, 4, 0}, {1, 0, 0}, 20).empty());
}

TEST_F(Manager, WallFacePlaneIsHitOnceWhereItStands)
{
    PlainCollisionNode wall = node("wall", "face", {0, 0, -5});
    ASSERT_TRUE(physics.addEntity(wall, 7));
    // The ray down z from (0, 1, 0) meets the plane once at z = -5; at x = 7 it passes beyond the
    // face's half width of 5.
    EXPECT_EQ(rayNames({0, 1, 0}, {0, 0, -1}, 20), std::vector<std::string>{"wall"});
    EXPECT_NEAR(physics.getRayHits()[0].hitPoint.z, -5, 1e-4);
    EXPECT_TRUE(rayNames({7, 1, 0}, {0, 0, -1}, 20).empty());
    // A model touching the face collides with it; one beside the face does not.
    PlainCollisionNode m = node("m", "cube", {0, 1, -4.6f});
    // The cube at z = -4.6 spans -5.1 to -4.1 and so reaches the plane at -5; moved to x = 9 it
    // lies beside the face and touches nothing.
    ASSERT_TRUE(physics.addEntity(m, 6));
    EXPECT_EQ(moved({&wall, &m}, m).size(), 1u);
    m.position = Vector3(9, 1, -4.6f);
    EXPECT_TRUE(moved({&wall, &m}, m).empty());
}

TEST_F(Manager, AddingARegisteredNameReplacesItsObject)
{
    PlainCollisionNode first = node("same", "cube", {0, 0, 0});
    PlainCollisionNode second = node("same", "face", {10, 0, 0});
    ASSERT_TRUE(physics.addEntity(first, 1));
    // A second add under one name replaces the object: one manager object, one Bullet object, and
    // type 6.
    ASSERT_TRUE(physics.addEntity(second, 6));
    EXPECT_EQ(physics.getObjectCount(), 1u);
    EXPECT_EQ(physics.getCollisionWorld().getBulletWorld()->getNumCollisionObjects(), 1);
    EXPECT_EQ(physics.getShapeType("same"), 6);
    // The ray down z at x = 0 finds nothing, so the cube at the origin left the world.
    EXPECT_TRUE(rayNames({0, 1, -5}, {0, 0, 1}, 10).empty());
    // The type 6 face shape is the converter's only shape here.
    EXPECT_EQ(physics.getConverter().getShapeCount(), 1u);
    // The old converter shape goes too.
    PlainCollisionNode third = node("same", "cube", {0, 0, 0});
    // Replacing it with a type 2 object leaves the converter with no shape, so the replaced
    // object's converter shape was freed.
    ASSERT_TRUE(physics.addEntity(third, 2));
    EXPECT_EQ(physics.getConverter().getShapeCount(), 0u);
}

TEST_F(Manager, RemovalFreesShapesAndDropsTheMeshOnceUnused)
{
    library.meshes["part"] = givenBoxMesh(1, 1, 1);
    PlainCollisionNode part = node("part", "part", {0, 0, 0});
    PlainCollisionNode copy = node("copy", "part", {5, 0, 0});
    ASSERT_TRUE(physics.addEntity(part, 6));
    ASSERT_TRUE(physics.addEntity(copy, 6));
    // part and copy share the mesh "part"; removing part forgets its name but keeps the mesh for
    // copy.
    physics.removeEntity(part, true);
    EXPECT_FALSE(physics.hasObject("part"));
    EXPECT_EQ(physics.getShapeType("part"), 0);
    // The copy still reads the triangles: it still collides and answers rays.
    PlainCollisionNode probe = node("probe", "cube", {5.8f, 0, 0});
    ASSERT_TRUE(physics.addEntity(probe, 6));
    // probe at x = 5.8 spans 5.3 to 6.3 and overlaps copy, which spans 4.5 to 5.5; the ray along x
    // meets copy first at 4.5.
    EXPECT_EQ(moved({&copy, &probe}, probe).size(), 1u);
    EXPECT_EQ(rayNames({-5, 0, 0}, {1, 0, 0}, 20).front(), "copy");
    // Removing the last user drops the mesh; the one shape left is probe's.
    physics.removeEntity(copy, false);
    EXPECT_FALSE(physics.getConverter().hasMesh("part"));
    EXPECT_EQ(physics.getConverter().getShapeCount(), 1u);
}

TEST_F(Manager, ManifoldOfAnObjectWithoutWrapperHasAnEmptyName)
{
    PlainCollisionNode a = node("a", "cube", {0, 0, 0});
    ASSERT_TRUE(physics.addEntity(a, 6));
    btBoxShape shape(btVector3(0.5f, 0.5f, 0.5f));
    // A Bullet object added directly, with no manager wrapper; it sleeps like the manager's own
    // objects.
    btCollisionObject stranger;
    stranger.setCollisionShape(&shape);
    stranger.getWorldTransform().setOrigin(btVector3(0.9f, 0, 0));
    stranger.setActivationState(ISLAND_SLEEPING);
    physics.getCollisionWorld().getBulletWorld()->addCollisionObject(&stranger, 1, 1);
    const std::vector<CollisionContact> contacts = moved({&a}, a);
    // The object lives on the stack, so it leaves the world before it goes out of scope.
    physics.getCollisionWorld().getBulletWorld()->removeCollisionObject(&stranger);
    ASSERT_EQ(contacts.size(), 1u);
    // Exactly one of the two names is empty: the wrapped cube keeps its name, the foreign object
    // has none.
    EXPECT_TRUE(contacts[0].entityNameA.empty() != contacts[0].entityNameB.empty());
}

TEST_F(Manager, PoseThatIsNotFiniteKeepsTheLastTransform)
{
    ScopedLog log;
    PlainCollisionNode a = node("a", "cube", {1, 2, 3});
    ASSERT_TRUE(physics.addEntity(a, 6));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A NaN position, a zero quaternion and an infinite scale are each logged and refused; the
    // object keeps position (1, 2, 3) and scale 1.
    a.position = Vector3(nan, 0, 0);
    a.orientation = Quaternion(0, 0, 0, 0);
    a.scale = Vector3(1, std::numeric_limits<float>::infinity(), 1);
    physics.syncObject(a);
    EXPECT_EQ(physics.getObject("a")->getPosition(), Vector3(1, 2, 3));
    EXPECT_EQ(physics.getObject("a")->getShapeScale(), Vector3(1, 1, 1));
    EXPECT_TRUE(log->has("node a: position not finite"));
    EXPECT_TRUE(log->has("node a: orientation not usable"));
    EXPECT_TRUE(log->has("node a: scale not finite"));
    // The world still answers.
    EXPECT_EQ(rayNames({-5, 2, 3}, {1, 0, 0}, 20).size(), 1u);
}

TEST_F(Manager, SyncTakesScaleOrientationAndPositionWithTheOffset)
{
    PlainCollisionNode a = node("a", "cube", {0, 0, 0});
    // The entity's box centre lies 0.5 above the node origin; the object keeps it as its offset.
    a.entity.boxCentre = Vector3(0, 0.5f, 0);
    ASSERT_TRUE(physics.addEntity(a, 1));
    EXPECT_EQ(physics.getObject("a")->getOffset(), Vector3(0, 0.5f, 0));
    a.position = Vector3(4, 0, 0);
    a.scale = Vector3(2, 2, 2);
    physics.syncObject(a);
    EXPECT_EQ(physics.getObject("a")->getPosition(), Vector3(4, 0, 0));
    EXPECT_EQ(physics.getObject("a")->getShapeScale(), Vector3(2, 2, 2));
    // The box of size 2 stands about (4, 0.5, 0).
    EXPECT_EQ(rayNames({4, 1.4f, -5}, {0, 0, 1}, 10).size(), 1u);
    // Scaled by 2 the box spans y from -0.5 to 1.5 about its centre (4, 0.5, 0), so the ray at y =
    // 1.4 hits and the one at 1.6 misses.
    EXPECT_TRUE(rayNames({4, 1.6f, -5}, {0, 0, 1}, 10).empty());
}

TEST_F(Manager, PastTheMostObjectsAddingIsRefused)
{
    ScopedLog log;
    PlainCollisionNode n = node("", "cube", {0, 0, 0});
    // Fills the world to kMaxObjects on a grid of rows of 128, spaced 3 apart, so no two cubes
    // touch.
    for (std::size_t i = 0; i < yake::bulletphyics::Collisionworld::kMaxObjects; ++i) {
        n.name = "n" + std::to_string(i);
        n.position = Vector3(static_cast<float>(i % 128) * 3, 0, static_cast<float>(i / 128) * 3);
        ASSERT_TRUE(physics.addEntity(n, 1)) << i;
    }
    n.name = "one-too-many";
    // One more is refused and logged, and the count stays at the limit.
    EXPECT_FALSE(physics.addEntity(n, 1));
    EXPECT_TRUE(log->has("node one-too-many refused: the collision world holds its most objects"));
    EXPECT_EQ(physics.getObjectCount(), yake::bulletphyics::Collisionworld::kMaxObjects);
    // Removing one makes room, so the same node is then accepted.
    physics.removeEntity("n0", false);
    EXPECT_TRUE(physics.addEntity(n, 1));
}

} // namespace

namespace {

// Everything at once, as a cleared scene asks: touching objects (pairs with
// their algorithms) included; the world works as new afterwards.
TEST_F(Manager, RemovingAllLeavesAnEmptyWorkingWorld)
{
    library.meshes["part"] = givenBoxMesh(1, 1, 1);
    PlainCollisionNode a = node("a", "cube", {0, 0, 0});
    PlainCollisionNode b = node("b", "cube", {0.8f, 0, 0});
    PlainCollisionNode part = node("part", "part", {5, 0, 0});
    ASSERT_TRUE(physics.addEntity(a, 6));
    ASSERT_TRUE(physics.addEntity(b, 1));
    ASSERT_TRUE(physics.addEntity(part, 6));
    // A refused node among the registered ones; removing everything must cope with it too.
    EXPECT_FALSE(physics.addEntity(node("flat", "empty", {9, 0, 0}), 6));
    // a and b overlap (a to 0.5, b from 0.3), so a pair with its algorithm exists when everything
    // goes.
    ASSERT_EQ(moved({&a, &b, &part}, b).size(), 1u);
    // The list names meshes to drop with the objects: "part" leaves the converter while "cube"
    // stays.
    physics.removeAllEntities({"part"});
    EXPECT_EQ(physics.getObjectCount(), 0u);
    EXPECT_EQ(physics.getCollisionWorld().getBulletWorld()->getNumCollisionObjects(), 0);
    EXPECT_EQ(physics.getConverter().getShapeCount(), 0u);
    EXPECT_EQ(physics.getShapeType("a"), 0);
    EXPECT_FALSE(physics.getConverter().hasMesh("part"));
    EXPECT_TRUE(physics.getConverter().hasMesh("cube"));
    EXPECT_TRUE(rayNames({0, 0, -5}, {0, 0, 1}, 10).empty());
    // The same nodes register again and collide and answer rays as in a new world; the ray at x =
    // 0.4 meets both a and b.
    ASSERT_TRUE(physics.addEntity(a, 6));
    ASSERT_TRUE(physics.addEntity(b, 6));
    EXPECT_EQ(moved({&a, &b}, b).size(), 1u);
    const std::vector<std::string> hits = rayNames({0.4f, 0, -5}, {0, 0, 1}, 10);
    EXPECT_EQ(std::set<std::string>(hits.begin(), hits.end()), (std::set<std::string>{"a", "b"}));

    // With a Bullet object that is not ours in the world, ours go one by one and it stays.
    btBoxShape shape(btVector3(0.5f, 0.5f, 0.5f));
    btCollisionObject stranger;
    stranger.setCollisionShape(&shape);
    // A foreign Bullet object in the world; removing everything takes the manager's objects only
    // and leaves it, so it is taken out by hand before it leaves scope.
    physics.getCollisionWorld().getBulletWorld()->addCollisionObject(&stranger, 1, 1);
    physics.removeAllEntities({});
    EXPECT_EQ(physics.getObjectCount(), 0u);
    EXPECT_EQ(physics.getCollisionWorld().getBulletWorld()->getNumCollisionObjects(), 1);
    physics.getCollisionWorld().getBulletWorld()->removeCollisionObject(&stranger);
}

// Many objects out at once: a few go one by one, most of the world (the
// house parts of a rebuild) by a fresh world with the rest put back; either
// way the rest collides and answers rays as before, the parts' meshes go,
// and refused or unknown names are treated as removeEntity treats them.
TEST_F(Manager, RemovingManyAtOnceLeavesTheRestAsItWas)
{
    // Each round builds its own manager, so the parts of one round never meet the other.
    for (const std::size_t parts : {3u, 100u}) {
        SCOPED_TRACE(std::to_string(parts) + " parts");
        IPhysicsEngineMag world{-100000, -100000, -100000, 100000, 100000, 100000, library.reader()};
        PlainCollisionNode a = node("a", "cube", {0, 0, 0});
        PlainCollisionNode b = node("b", "cube", {0.9f, 0, 0});
        ASSERT_TRUE(world.addEntity(a, 6));
        ASSERT_TRUE(world.addEntity(b, 6));
        std::vector<std::string> names;
        for (std::size_t i = 0; i < parts; ++i) {
            const std::string name = "p" + std::to_string(i);
            library.meshes[name] = givenBoxMesh(1, 1, 1);
            // Each part overlaps a and b, at z from 0 to 6, and has its own mesh, so removing it
            // must drop that mesh.
            ASSERT_TRUE(world.addEntity(node(name, name, {0.5f, 0, float(i % 7)}), 6));
            names.push_back(name);
        }
        // A refused name and an unknown one go into the removal list too.
        EXPECT_FALSE(world.addEntity(node("flat", "empty", {9, 0, 0}), 6));
        names.push_back("flat");
        names.push_back("ghost");
        // A sync and a collision before removal, so pairs exist among the objects that go.
        world.syncObject(a);
        world.collide();

        BoxCatcher boxes;
        world.removeEntities(names, true);
        // Only "ghost" shows boxes, the two an unknown removal shows; the refused "flat" is quiet.
        EXPECT_EQ(boxes.texts, std::vector<std::string>(2, kNotInWorld)) << "the unknown name only";
        EXPECT_EQ(world.getObjectCount(), 2u);
        EXPECT_EQ(world.getCollisionWorld().getBulletWorld()->getNumCollisionObjects(), 2);
        EXPECT_EQ(world.getShapeType("p0"), 0);
        EXPECT_FALSE(world.getConverter().hasMesh("p0"));
        EXPECT_TRUE(world.getConverter().hasMesh("cube"));

        world.syncObject(a);
        world.syncObject(b);
        // a and b, 0.9 apart, must still give one contact naming both once the parts are gone.
        world.setActivation(b, 2);
        world.collide();
        world.setActivation(b, 1);
        ASSERT_EQ(world.getContacts().size(), 1u);
        EXPECT_EQ((std::set<std::string>{world.getContacts()[0].entityNameA, world.getContacts()[0].entityNameB}),
                  (std::set<std::string>{"a", "b"}));
        // At x = 0.45 the ray passes through the overlap of a (up to 0.5) and b (from 0.4).
        world.rayTest(Ray{{0.45f, 0, -5}, {0, 0, 1}}, 10);
        std::set<std::string> hit;
        for (const RayHit& h : world.getRayHits())
            hit.insert(h.entityName);
        EXPECT_EQ(hit, (std::set<std::string>{"a", "b"}));
    }
}

// One mesh shape per mesh, type and scale: a model scaled apart takes one of
// its own, the others keep theirs; the last user frees it.
TEST_F(Manager, ModelsOfOneMeshAndScaleShareOneShape)
{
    // Mesh shape types 5 and 6 must behave alike.
    for (int type : {5, 6}) {
        SCOPED_TRACE(type);
        PlainCollisionNode a = node("a", "cube", {0, 0, 0});
        PlainCollisionNode b = node("b", "cube", {10, 0, 0});
        PlainCollisionNode c = node("c", "cube", {20, 0, 0});
        c.scale = Vector3(3, 3, 3);
        for (PlainCollisionNode* n : {&a, &b, &c})
            ASSERT_TRUE(physics.addEntity(*n, type));
        // a and b at scale 1 share one shape; c at scale 3 has its own.
        EXPECT_EQ(physics.getConverter().getShapeCount(), 2u);
        EXPECT_EQ(physics.getObject("a")->getShape(), physics.getObject("b")->getShape());
        b.scale = Vector3(3, 3, 3);
        // b rescaled to 3 moves onto c's shape; a still holds the scale 1 shape, so the count
        // stays 2.
        physics.syncObject(b);
        EXPECT_EQ(physics.getObject("b")->getShape(), physics.getObject("c")->getShape());
        EXPECT_EQ(physics.getConverter().getShapeCount(), 2u);
        EXPECT_EQ(physics.getObject("a")->getShapeScale(), Vector3(1, 1, 1));
        // At scale 3 b reaches y = 1.5, so a ray at y = 1.2 meets it, while a reaches only 0.5.
        EXPECT_EQ(rayNames({10, 1.2f, -5}, {0, 0, 1}, 10).front(), "b");
        EXPECT_TRUE(rayNames({0, 1.2f, -5}, {0, 0, 1}, 10).empty());
        // A scale that is not finite keeps the last.
        b.scale = Vector3(std::nanf(""), 1, 1);
        // A NaN scale is refused, so b keeps scale 3.
        physics.syncObject(b);
        EXPECT_EQ(physics.getObject("b")->getShapeScale(), Vector3(3, 3, 3));
        for (PlainCollisionNode* n : {&a, &b, &c})
            physics.removeEntity(*n, false);
        // The last user of each shape freed it.
        EXPECT_EQ(physics.getConverter().getShapeCount(), 0u);
    }
}

// Models of one mesh scale apart, whatever their shape type.
TEST_F(Manager, ModelsOfOneMeshKeepTheirOwnScale)
{
    for (int type : {5, 6}) {
        SCOPED_TRACE(type);
        PlainCollisionNode small = node("small", "cube", {0, 0, 0});
        PlainCollisionNode big = node("big", "cube", {10, 0, 0});
        big.scale = Vector3(3, 3, 3);
        ASSERT_TRUE(physics.addEntity(small, type));
        ASSERT_TRUE(physics.addEntity(big, type));
        // A ray may meet a mesh where it enters and where it leaves.
        auto namesOf = [this](const Vector3& from) {
            // Hits are gathered as a set, since one ray may meet a mesh twice.
            const std::vector<std::string> hits = rayNames(from, {0, 0, 1}, 10);
            return std::set<std::string>(hits.begin(), hits.end());
        };
        // small reaches y = 0.5 only and big reaches 1.5, so y = 1.2 meets only big and y = 0.4
        // only small.
        EXPECT_EQ(namesOf({0, 1.2f, -5}), std::set<std::string>{});
        EXPECT_EQ(namesOf({10, 1.2f, -5}), std::set<std::string>{"big"});
        EXPECT_EQ(namesOf({0, 0.4f, -5}), std::set<std::string>{"small"});
        physics.removeEntity(small, false);
        physics.removeEntity(big, false);
    }
}

} // namespace

namespace {

// A pick follows a sync without a contact query in between: the ray must
// meet the model where it now stands, not where the broadphase last saw it.
TEST_F(Manager, RayAfterAMoveMeetsTheModelWhereItNowStands)
{
    PlainCollisionNode m = node("m", "cube", {0, 0, 0});
    ASSERT_TRUE(physics.addEntity(m, 6));
    m.position = Vector3(20, 0, 0);
    // The ray follows the sync directly, with no collide in between.
    physics.syncObject(m);
    EXPECT_TRUE(rayNames({0, 0, -5}, {0, 0, 1}, 10).empty());
    EXPECT_EQ(rayNames({20, 0, -5}, {0, 0, 1}, 10).front(), "m");
    // A quarter pi about y with scale 2 puts the cube's corner near x = 20 + 1.41, so the ray at x
    // = 21.2 hits only if both rotation and scale reached the object; scaled alone it would end at
    // 21.
    m.orientation = Quaternion::fromAngleAxis(0.7853982f, Vector3::UNIT_Y);
    m.scale = Vector3(2, 2, 2);
    physics.syncObject(m);
    EXPECT_EQ(rayNames({21.2f, 0, -5}, {0, 0, 1}, 10).front(), "m");
}

} // namespace

namespace {

// Models are placed, never simulated: a stack of them (each touching its
// neighbours) or a spread of them keeps no pair between sleepers, added one
// by one or in bulk; the moved one still gets a contact with every model it
// touches, and the pairs it made go once it has moved away.
TEST_F(Manager, SleepingModelsKeepNoPairsAndAMovedOneTouchesItsNeighbours)
{
    // touched counts the cubes within 1 of the middle one along y: at spacing 0.25 the four below
    // and four above, at 2 none, all at one place the other 399.
    struct Case { const char* what; float spacing; bool bulk; std::size_t touched; };
    const Case cases[] = {
        {"stacked 0.25 apart", 0.25f, false, 8},
        {"stacked 0.25 apart, added in bulk", 0.25f, true, 8},
        {"spread 2 apart", 2.0f, false, 0},
        {"all at one place, added in bulk", 0.0f, true, 399},
    };
    // 400 cubes in a column along y.
    const int count = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh manager for each case, so counts and pairs start at zero.
        IPhysicsEngineMag world{-100000, -100000, -100000, 100000, 100000, 100000, library.reader()};
        std::vector<PlainCollisionNode> nodes;
        for (int i = 0; i < count; ++i)
            nodes.push_back(node("m" + std::to_string(i), "cube", {0, c.spacing * static_cast<float>(i), 0}));
        // In bulk the objects reach the collision world only at endBulkAdd.
        if (c.bulk)
            world.beginBulkAdd();
        for (const PlainCollisionNode& n : nodes)
            ASSERT_TRUE(world.addEntity(n, 6));
        if (c.bulk) {
            EXPECT_EQ(world.getCollisionWorld().getObjectCount(), 0u) << "waiting until the end";
            world.endBulkAdd();
        }
        EXPECT_EQ(world.getCollisionWorld().getObjectCount(), static_cast<std::size_t>(count));
        world.collide();
        // After a collision pass no sleeping pair is kept, even in the stack where each cube
        // overlaps its neighbours.
        EXPECT_EQ(world.getCollisionWorld().getPairCount(), 0);
        EXPECT_TRUE(world.getContacts().empty());

        // The middle one, nudged sideways, meets the four below and the four
        // above it (the fourth 1 apart, face on face), or all others.
        PlainCollisionNode& moved = nodes[count / 2];
        // Nudged 0.05 along x, the middle cube still overlaps or meets every cube within 1 of it
        // along y.
        moved.position.x = 0.05f;
        world.syncObject(moved);
        world.setActivation(moved, 2);
        world.collide();
        world.setActivation(moved, 1);
        std::set<std::string> others;
        for (const CollisionContact& contact : world.getContacts()) {
            // Each contact names the moved cube; the other names give the count.
            EXPECT_TRUE(contact.entityNameA == moved.name || contact.entityNameB == moved.name);
            EXPECT_FALSE(contact.points.empty());
            others.insert(contact.entityNameA == moved.name ? contact.entityNameB : contact.entityNameA);
        }
        EXPECT_EQ(others.size(), c.touched);
        // Exactly the moved cube's pairs exist, one per touched cube.
        EXPECT_EQ(world.getCollisionWorld().getPairCount(), static_cast<int>(c.touched));

        // Every object's bounds answer rays, whether added one by one or in bulk.
        world.rayTest(Ray{{0, -5, 0}, {0, 1, 0}}, c.spacing * static_cast<float>(count) + 10);
        std::set<std::string> hit;
        for (const RayHit& h : world.getRayHits())
            hit.insert(h.entityName);
        // The ray up the column is long enough for the whole stack (10 when all stand at one
        // place) and must meet every cube.
        EXPECT_EQ(hit.size(), static_cast<std::size_t>(count));

        // Moved away, its pairs go with their manifolds.
        moved.position.x = 50;
        // Moved 50 away, the next pass drops its pairs and their manifolds, with no setActivation
        // around it.
        world.syncObject(moved);
        world.collide();
        EXPECT_EQ(world.getCollisionWorld().getPairCount(), 0);
        EXPECT_TRUE(world.getContacts().empty());
    }
}

} // namespace
