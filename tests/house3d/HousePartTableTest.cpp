/*
 * Tests how HousePartTable turns a built house into named parts and pick units, then uses them.
 * The tests cover unit order and kinds, collision shape types, one shared unit for panels cut
 * later, and pruning collision contacts and ray hits that miss a wall plane. They also cover
 * visibility from an eye point under the table's switches. Each test goes through RegisteredHouse,
 * which builds the plan and house and registers every part while recording the names handed out.
 * ReflectionSwitch is stepped through its factor rules at the end.
 */
#include "house3d/CBackGroundWallMesh.h"
#include "house3d/CEdgeSubMesh.h"
#include "house3d/HousePartTable.h"
#include "house3d/ReflectionSwitch.h"
#include "plan2d/PlanFile.h"
#include "scene3d/physics/CollisionContact.h"
#include "scene3d/physics/RayHit.h"

#include "tests/house3d/HousePlans.h"

#include <gtest/gtest.h>

using namespace HOUSE3D;

namespace {

std::vector<GivenWall> square(float x0, float y0, float x1, float y1)
{
    return {{x0, y0, x1, y0}, {x1, y0, x1, y1}, {x1, y1, x0, y1}, {x0, y1, x0, y0}};
}

// A house with its parts registered, and the names in registration order.
struct RegisteredHouse {
    // Declared before house, so it is built first and destroyed last; the house is constructed
    // from this plan.
    PlanModel plan;
    std::unique_ptr<CHouse> house;
    HousePartTable table;
    // Names in the order the registration callback received them.
    std::vector<std::string> made;

    explicit RegisteredHouse(const std::vector<GivenWall>& walls) : plan(givenPlan(walls))
    {
        house = givenHouse(plan);
        registerAll();
    }
    explicit RegisteredHouse(const std::string& planFile)
    {
        // A load failure is reported, but construction continues and builds the house from
        // whatever the plan holds.
        EXPECT_TRUE(loadPlanFile(plan, planFile));
        house = givenHouse(plan);
        registerAll();
    }
    void registerAll()
    {
        // The callback ignores the mesh and only records the name, so the tests can check
        // registration order and count.
        table.registerHouse(*house, [this](const std::string& name, CMesh&) { made.push_back(name); });
    }
    CWallMesh& face(int wall, int face) { return *house->getWalls().at(wall)->getFaces().at(face); }
    // Every part whose unit is 7 in the collision world, as the manager adds them.
    HousePartTable::ShapeTypeOf shapes() const
    {
        // The lambda captures this, so the RegisteredHouse must outlive the returned function.
        return [this](const std::string& name) { return table.getCollisionShapeType(name); };
    }
};

// Identity rotation for updateVisibility, so unit normals are used as registered.
Vec3 keep(const Vec3& v)
{
    return v;
}

} // namespace

// Units 0 and 1 are the room's floor and ceiling. Each wall then takes five units: face 0, its
// panel unit, face 1, its panel unit and the edge box. That gives 2 + 4 × 5 = 22, with wall 0 at
// 2..6 and wall 1 starting at 7. The kind numbers are PickInfo kinds.
TEST(HousePartTable, FourWallsGiveTwentyTwoUnitsWithWallZeroAtTwoToSix)
{
    RegisteredHouse h(square(0, 0, 500, 500));
    const auto& picks = h.table.picks();
    ASSERT_EQ(picks.size(), 22u);
    const int expectedKinds[] = {2, 3, 0, 4, 0, 4, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(picks[std::size_t(i)].kind, expectedKinds[i]) << "unit " << i;
    const CRoom& room = *h.house->getRooms().at(0);
    EXPECT_EQ(h.table.find(room.getFloor().getName())->pickId, 0);
    EXPECT_EQ(h.table.find(room.getCeiling().getName())->pickId, 1);
    EXPECT_EQ(h.table.find(h.face(0, 0).getName())->pickId, 2);
    EXPECT_EQ(h.table.find(h.face(0, 1).getName())->pickId, 4);
    for (auto& [key, edge] : h.house->getWalls().at(0)->getEdgeMeshes())
        for (auto& [k, sub] : edge->getSubMeshes())
            EXPECT_EQ(h.table.find(sub->getName())->pickId, 6) << sub->getName();
    EXPECT_EQ(h.table.find(h.face(1, 0).getName())->pickId, 7);
    // Every part was handed to the engine side once, floors first.
    EXPECT_EQ(h.made.size(), h.table.parts().size());
    EXPECT_EQ(h.made.front(), room.getFloor().getName());
    // The edge unit sits at the mean of the faces' first points.
    const Vec3 mean = (h.face(0, 0).getFirstPoint() + h.face(0, 1).getFirstPoint()) * 0.5f;
    EXPECT_EQ(picks[6].point, mean);
    EXPECT_EQ(picks[6].normal, h.house->getWalls().at(0)->getOuterNormal());

    // clear() drops parts and units alike, so the floor name is no longer recognised as a house
    // part.
    h.table.clear();
    EXPECT_TRUE(h.table.empty());
    EXPECT_TRUE(h.table.picks().empty());
    EXPECT_FALSE(h.table.isHouseEntity(room.getFloor().getName()));
}

// Loads the saved plan of two rooms sharing one wall. The part and unit totals pin the
// registration for that plan.
TEST(HousePartTable, TwoRoomsPlanGivesFortySixPartsAndThirtyNineUnits)
{
    RegisteredHouse h(std::string(NESTIVA_TEST_DATA) + "/plan2d/two_rooms.txt");
    ASSERT_EQ(h.house->getRooms().size(), 2u);
    EXPECT_EQ(h.table.parts().size(), 46u);
    EXPECT_EQ(h.table.picks().size(), 39u);
    int interiorWalls = 0;
    for (auto& [id, wall] : h.house->getWalls())
        interiorWalls += wall->isExterior() ? 0 : 1;
    EXPECT_EQ(interiorWalls, 1);
}

TEST(HousePartTable, ShapeTypes)
{
    RegisteredHouse h(square(0, 0, 500, 500));
    CWallMesh& face = h.face(0, 0);
    // The face normal must lie on the x or z axis, so the face counts as upright.
    ASSERT_NEAR(std::fabs(face.getNormal().z) + std::fabs(face.getNormal().x), 1.0f, 1e-4f);
    EXPECT_EQ(h.table.getCollisionShapeType(face.getName()), 7);
    EXPECT_EQ(h.table.getCollisionShapeType("stranger"), 6);
    EXPECT_EQ(h.table.getCollisionShapeType(h.house->getRooms().at(0)->getFloor().getName()), 6);
    int horizontal = 0, upright = 0;
    for (auto& [key, edge] : h.house->getWalls().at(0)->getEdgeMeshes())
        for (auto& [k, sub] : edge->getSubMeshes()) {
            const float y = sub->getNormal().y;
            // Edge sub-meshes whose normal y is within 0.1 of ±1 (the top) are expected to be type
            // 6, like floors and unknown names; the upright ends are expected to be 7. Both must
            // occur.
            const int expected = std::fabs(std::fabs(y) - 1.0f) <= 0.1f ? 6 : 7;
            EXPECT_EQ(h.table.getCollisionShapeType(sub->getName()), expected);
            (expected == 6 ? horizontal : upright)++;
        }
    EXPECT_GT(horizontal, 0);
    EXPECT_GT(upright, 0);
}

TEST(HousePartTable, CutPanelsGetAUnitOfTheirOwnOnceThenShareIt)
{
    RegisteredHouse h(square(0, 0, 500, 500));
    CWallMesh& face = h.face(0, 0);
    const std::size_t before = h.table.picks().size();
    // With no panel on the face there is nothing new to register, and an unknown name is refused
    // in the same way.
    EXPECT_FALSE(h.table.registerNewPanel(face.getName(), nullptr)) << "no panel yet";
    EXPECT_FALSE(h.table.registerNewPanel("stranger", nullptr));

    const CornerBox whole = face.getOpeningCorners().at(0);
    PanelOutline outline;
    const Vec3 lo = whole.first, hi = whole.second;
    const Vec3 mid = (lo + hi) * 0.5f;
    // A panel from the low corner of box 0 to the face's midpoint, 10..100 high, lying in the
    // face's plane.
    outline[0][0] = {Vec3(lo.x, 10, lo.z), Vec3(mid.x, 10, mid.z), Vec3(mid.x, 100, mid.z), Vec3(lo.x, 100, lo.z)};
    face.addBackgroundWall(outline, lo.x, 10, lo.z, mid.x, 100, mid.z);
    // The first panel of a face adds exactly one unit, at the index the unit count had before. The
    // unit has kind kExteriorPanels, and the panel's shape type is 0.
    ASSERT_TRUE(h.table.registerNewPanel(face.getName(), nullptr));
    ASSERT_EQ(h.table.picks().size(), before + 1);
    // Panels are keyed in order, so the last entry is the one just added.
    const std::string first = face.getPanels().rbegin()->second->getName();
    EXPECT_EQ(h.table.find(first)->pickId, int(before));
    EXPECT_EQ(h.table.picks().back().kind, PickInfo::kExteriorPanels);
    EXPECT_EQ(h.table.getCollisionShapeType(first), 0);

    // A second panel on the same face reuses that unit, so the unit count stays at before + 1.
    face.addBackgroundWall(outline, lo.x, 10, lo.z, mid.x, 100, mid.z);
    ASSERT_TRUE(h.table.registerNewPanel(face.getName(), nullptr));
    EXPECT_EQ(h.table.picks().size(), before + 1);
    EXPECT_EQ(h.table.find(face.getPanels().rbegin()->second->getName())->pickId, int(before));
}

TEST(HousePartTable, ContactsOnWallPlanes)
{
    RegisteredHouse h(square(0, 0, 500, 500));
    const std::string face = h.face(0, 0).getName();
    const std::string other = h.face(1, 0).getName();
    const CornerBox whole = h.face(0, 0).getOpeningCorners().at(0);
    // The centre of the face's box 0 lies on its plane. The point 10000 above it is off the face,
    // even though it lies on the same vertical plane.
    const Vec3 on = (whole.first + whole.second) * 0.5f;
    auto point = [](const Vec3& p) { return yake::math::Vector3(p.x, p.y, p.z); };
    const Vec3 off = on + Vec3(0, 10000, 0);
    // Which must stay: A alone is judged when it is a house part, else B.
    const struct {
        std::string a, b;
        Vec3 p;
        bool kept;
    } cases[] = {
        {face, "chair", on, true},
        {face, "chair", off, false},
        {"chair", face, off, false},
        {"chair", face, on, true},
        {face, other, on, true},       // B would drop it, but A decides
        {"chair", "table", off, true}, // no house part
    };
    for (const auto& c : cases) {
        std::vector<CollisionContact> contacts{{c.a, c.b, {point(c.p)}}};
        h.table.filterWallContacts(contacts, h.shapes());
        EXPECT_EQ(contacts.size(), c.kept ? 1u : 0u) << c.a << " / " << c.b;
    }
    // An erased record's successor is examined at the same index.
    std::vector<CollisionContact> run{{face, "x", {point(off)}}, {face, "y", {point(off)}}, {face, "z", {point(on)}}};
    // The two leading off-face records are erased one after another. The loop must re-read the
    // same index after each erase, or "y" would be skipped; only "z" remains.
    h.table.filterWallContacts(run, h.shapes());
    ASSERT_EQ(run.size(), 1u);
    EXPECT_EQ(run[0].entityNameB, "z");
    // Without a house nothing is touched.
    HousePartTable empty;
    std::vector<CollisionContact> untouched{{face, "x", {point(off)}}};
    empty.filterWallContacts(untouched, h.shapes());
    EXPECT_EQ(untouched.size(), 1u);
}

TEST(HousePartTable, RayHitsTakeTheHighestPanelOrDropOffTheFace)
{
    RegisteredHouse h(square(0, 0, 500, 500));
    CWallMesh& face = h.face(0, 0);
    const CornerBox whole = face.getOpeningCorners().at(0);
    const Vec3 lo = whole.first, hi = whole.second;
    // Interpolates between the corners of box 0 at height y. A t past 1 stays on the face's plane
    // but beyond its end.
    auto along = [&](float t, float y) { return Vec3(lo.x + (hi.x - lo.x) * t, y, lo.z + (hi.z - lo.z) * t); };
    // Two overlapping panels: 0.1..0.6 and 0.4..0.9 along the face, 20..200 high.
    for (auto [t0, t1] : {std::pair<float, float>{0.1f, 0.6f}, {0.4f, 0.9f}}) {
        PanelOutline outline;
        outline[0][0] = {along(t0, 20), along(t1, 20), along(t1, 200), along(t0, 200)};
        const Vec3 a = along(t0, 20), b = along(t1, 200);
        face.addBackgroundWall(outline, a.x, a.y, a.z, b.x, b.y, b.z);
        ASSERT_TRUE(h.table.registerNewPanel(face.getName(), nullptr));
    }
    const std::string p0 = face.getPanels().at(0)->getName(), p1 = face.getPanels().at(1)->getName();
    auto hit = [](const std::string& name, const Vec3& p) {
        RayHit r;
        r.entityName = name;
        r.hitPoint = {p.x, p.y, p.z};
        return r;
    };
    std::vector<RayHit> hits{hit(face.getName(), along(0.5f, 100)),  // both panels: the higher key
                             hit(face.getName(), along(0.2f, 100)),  // first panel only
                             hit(face.getName(), along(0.95f, 100)), // on the face, no panel
                             hit(face.getName(), along(2.0f, 100)),  // on the plane, off the face
                             hit(face.getName(), along(3.0f, 100)),  // the next one, same index
                             hit("chair", along(5.0f, 100))};
    // Hits inside panels are renamed to the panel with the highest key that contains them. Face
    // hits outside every panel keep the face name, and hits past the face's end are erased. After
    // erasing the 2.0 hit, the 3.0 hit at the same index is checked too. The chair hit is left
    // alone, giving four hits.
    h.table.resolveBackgroundWallHits(hits, h.shapes());
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].entityName, p1);
    EXPECT_EQ(hits[1].entityName, p0);
    EXPECT_EQ(hits[2].entityName, face.getName());
    EXPECT_EQ(hits[3].entityName, "chair");
}

TEST(HousePartTable, FacingTestAndSwitches)
{
    RegisteredHouse h(std::string(NESTIVA_TEST_DATA) + "/plan2d/two_rooms.txt");
    const auto& picks = h.table.picks();
    // Unit 0 is the first room's floor, as registration puts floors first.
    const Vec3 floorPoint = picks[0].point;
    // Above the floor it shows, below it hides.
    h.table.updateVisibility(floorPoint + Vec3(0, 500, 0), keep);
    EXPECT_TRUE(picks[0].visible);
    h.table.updateVisibility(floorPoint - Vec3(0, 500, 0), keep);
    EXPECT_FALSE(picks[0].visible);
    // keepFloorsAndCeilings overrides the height test.
    h.table.keepFloorsAndCeilings = true;
    h.table.updateVisibility(floorPoint - Vec3(0, 500, 0), keep);
    EXPECT_TRUE(picks[0].visible);

    // A face seen from the side its normal points to shows; from behind it hides.
    std::size_t exteriorFace = 0;
    // Scans to the first exterior face unit. The unit after it is that face's panel unit, as in
    // the square house.
    while (picks[exteriorFace].kind != PickInfo::kExteriorWall)
        ++exteriorFace;
    const PickInfo& f = picks[exteriorFace];
    const Vec3 front = f.point + f.normal * 300.0f, back = f.point - f.normal * 300.0f;
    h.table.updateVisibility(front, keep);
    EXPECT_TRUE(f.visible);
    EXPECT_TRUE(picks[exteriorFace + 1].visible) << "its panel unit goes with it";
    h.table.updateVisibility(back, keep);
    EXPECT_FALSE(f.visible);
    EXPECT_FALSE(picks[exteriorFace + 1].visible);
    // The rotation of the house nodes turns the normals.
    h.table.updateVisibility(back, [](const Vec3& n) { return n * -1.0f; });
    EXPECT_TRUE(f.visible);
    h.table.keepExteriorWalls = true;
    h.table.updateVisibility(back, keep);
    EXPECT_TRUE(f.visible);
    // An eye on the unit's point is no reason to hide it.
    h.table.keepExteriorWalls = false;
    // The eye sits on the unit's own point.
    h.table.updateVisibility(f.point, keep);
    EXPECT_TRUE(f.visible);

    // Interior units follow their switch alone (their edge normal is zero).
    for (bool show : {true, false}) {
        h.table.showInteriorWalls = show;
        const int hidden = h.table.updateVisibility(floorPoint + Vec3(0, 500, 0), keep);
        int interior = 0;
        for (const PickInfo& p : picks)
            if (p.kind == PickInfo::kInteriorWall || p.kind == PickInfo::kInteriorPanels) {
                EXPECT_EQ(p.visible, show);
                ++interior;
                if (p.kind == PickInfo::kInteriorWall && p.normal == Vec3()) {
                    EXPECT_EQ(p.visible, show);
                }
            }
        EXPECT_EQ(interior, 5);
        EXPECT_GE(hidden, show ? 0 : 5);
    }
    // Visible picks pass a stranger and drop hidden house parts.
    std::vector<std::string> out;
    // The first registered part whose unit is an interior face, or an empty string if none is.
    const std::string interiorFace = [&] {
        for (auto& [name, part] : h.table.parts())
            if (picks[std::size_t(part.pickId)].kind == PickInfo::kInteriorWall)
                return name;
        return std::string();
    }();
    // The last loop left interior walls hidden, and the last eye was above the floor. So the
    // unknown chair passes, the interior face is dropped, and the floor, the first name made,
    // stays.
    h.table.filterVisiblePicks({"chair", interiorFace, h.made.front()}, out);
    EXPECT_EQ(out, (std::vector<std::string>{"chair", h.made.front()}));
}

TEST(ReflectionSwitch, FactorSteps)
{
    using R = FloorReflectionRule;
    // The second argument is false, so the reflection is not yet set up. The call changes nothing
    // and the default 0.5 stays.
    ReflectionSwitch before;
    EXPECT_EQ(before.setFactor(0.9f, false, true), R::None);
    EXPECT_FLOAT_EQ(before.factor(), 0.5f) << "ignored before the reflection is set up";

    ReflectionSwitch s;
    const struct {
        float x;
        R rule;
        float factor;
        bool active;
    } steps[] = {
        {1.7f, R::Retune, 1.0f, true}, {-2.0f, R::Detach, 0.0f, false}, {0.0f, R::None, 0.0f, false},
        {0.3f, R::Attach, 0.3f, true}, {0.3f, R::None, 0.3f, true},     {std::nanf(""), R::Detach, 0.0f, false},
    };
    for (const auto& step : steps) {
        EXPECT_EQ(s.setFactor(step.x, true, true), step.rule) << step.x;
        EXPECT_FLOAT_EQ(s.factor(), step.factor);
        EXPECT_EQ(s.active(), step.active);
    }
    ReflectionSwitch noHouse;
    // The third argument is false, so there is no house. The factor is stored, no rule is
    // returned, and the switch stays active.
    EXPECT_EQ(noHouse.setFactor(0.0f, true, false), R::None);
    EXPECT_FLOAT_EQ(noHouse.factor(), 0.0f);
    EXPECT_TRUE(noHouse.active()) << "without a house only the factor is stored";

    EXPECT_EQ(ReflectionSwitch::forTextureChange(true, false), R::Detach);
    EXPECT_EQ(ReflectionSwitch::forTextureChange(false, true), R::Attach);
    EXPECT_EQ(ReflectionSwitch::forTextureChange(false, false), R::Retune);
}
