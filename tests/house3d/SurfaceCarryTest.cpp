// Textures carried over a rebuild of the house from an edited plan: each
// wall face, floor and ceiling takes the look of the old surface it stands
// on, whatever the walls and rooms are numbered now.
#include "house3d/SurfaceCarry.h"

#include "platform/tessel/HouseSceneInfo.h"
#include "tests/house3d/HouseLookup.h"
#include "tests/house3d/HousePlans.h"
#include "tests/house3d/HouseTestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace HOUSE3D;

namespace {

// Picks what a Place finds: a wall face through a plan point, or the floor or ceiling of the room
// that holds the point. In the tables, points 6 units either side of a wall line, such as (200, 6)
// and (200, -6), pick that wall's two faces.
enum class Part { Face, Floor, Ceiling };

struct Place {
    Part part;
    float x, y; // plan point on the face's line, or inside the room
};

struct Look {
    Place at;
    std::string texture; // empty: plain
};

// One rebuild: the plan before, the looks set on it, the plan after, and the looks expected
// afterwards. It also holds the counts carryLooks must report. In every case, carried plus lost
// equals the number of textured looks; for example, WallMovedOutward has five looks, carried 4 and
// lost 1.
struct CarryCase {
    const char* name;
    std::vector<GivenWall> before;
    std::vector<Look> textured;
    std::vector<GivenWall> after;
    std::vector<Look> expected;
    int carried;
    int lost;
};

// gtest calls this to print a parameter in failure output, so a failing case shows only its name.
void PrintTo(const CarryCase& c, std::ostream* os)
{
    *os << c.name;
}

// Four walls that run round the rectangle, each starting where the previous one ends.
std::vector<GivenWall> rectangle(float x0, float y0, float x1, float y1)
{
    return {{x0, y0, x1, y0}, {x1, y0, x1, y1}, {x1, y1, x0, y1}, {x0, y1, x0, y0}};
}

// Room A from x 0 to 400, room B from 400 to `right`, both 300 deep.
std::vector<GivenWall> twoRooms(float right)
{
    // The shared wall at x 400 comes last. twoRooms(600) makes room B 200 wide, and twoRooms(700)
    // widens it to 300 by moving only its right wall.
    return {{0, 0, 400, 0},       {400, 0, right, 0}, {right, 0, right, 300}, {right, 300, 400, 300},
            {400, 300, 0, 300},   {0, 300, 0, 0},     {400, 0, 400, 300}};
}

std::vector<CarryCase> carryCases()
{
    const Part F = Part::Face, Fl = Part::Floor, C = Part::Ceiling;
    // In WallMovedOutward, the right face at x 594 lies on no line of the new plan, so its look is
    // lost and the face at 694 stays plain. The lengthened top face at 650 still overlaps the old
    // top face, so it keeps that face's look.
    return {
        {"WallMovedOutward", twoRooms(600),
         {{{F, 6, 150}, "left"}, {{Fl, 200, 150}, "oak"}, {{F, 500, 294}, "top"}, {{F, 594, 150}, "right"},
          {{C, 500, 150}, "sky"}},
         twoRooms(700),
         {{{F, 6, 150}, "left"},
          {{Fl, 200, 150}, "oak"},
          {{F, 500, 294}, "top"},
          {{F, 650, 294}, "top"},
          {{F, 694, 150}, ""},
          {{C, 550, 150}, "sky"},
          {{Fl, 550, 150}, ""}},
         4, 1},
        {"WallSplit", rectangle(0, 0, 400, 300),
         {{{F, 200, 6}, "brick"}, {{F, 200, -6}, "render"}, {{Fl, 200, 150}, "oak"}},
         {{0, 0, 200, 0}, {200, 0, 400, 0}, {400, 0, 400, 300}, {400, 300, 200, 300}, {200, 300, 0, 300},
          {0, 300, 0, 0}, {200, 0, 200, 300}},
         {{{F, 100, 6}, "brick"},
          {{F, 300, 6}, "brick"},
          {{F, 100, -6}, "render"},
          {{F, 300, -6}, "render"},
          {{F, 194, 150}, ""},
          {{F, 206, 150}, ""},
          {{Fl, 100, 150}, "oak"},
          {{Fl, 300, 150}, "oak"},
          {{C, 100, 150}, ""}},
         3, 0},
        {"RoomsMerged", twoRooms(600),
         {{{Fl, 200, 150}, "oak"}, {{Fl, 500, 150}, "tile"}, {{C, 500, 150}, "sky"}, {{F, 394, 150}, "paper"}},
         rectangle(0, 0, 600, 300),
         // The larger old room is the one it overlaps most: its plain ceiling too.
         {{{Fl, 300, 150}, "oak"}, {{C, 300, 150}, ""}, {{F, 300, 6}, ""}},
         1, 3},
        {"RoomAddedBehindATexturedWall", rectangle(0, 0, 400, 300),
         {{{F, 394, 150}, "paper"}},
         // The shared wall now drawn the other way round.
         {{0, 0, 400, 0}, {400, 0, 600, 0}, {600, 0, 600, 300}, {600, 300, 400, 300}, {400, 300, 0, 300},
          {0, 300, 0, 0}, {400, 300, 400, 0}},
         {{{F, 394, 150}, "paper"}, {{F, 406, 150}, ""}},
         1, 0},
        {"NothingMatches", rectangle(0, 0, 400, 300),
         {{{F, 200, 6}, "brick"}, {{Fl, 200, 150}, "oak"}},
         rectangle(1000, 1000, 1400, 1300),
         {{{F, 1200, 1006}, ""}, {{Fl, 1200, 1150}, ""}, {{C, 1200, 1150}, ""}},
         0, 2},
    };
}

// The lookup returns null when no face or room is found; callers assert on it.
CSurfaceMesh* surfaceAt(const CHouse& house, const Place& p)
{
    if (p.part == Part::Face)
        return faceThrough(house, p.x, p.y);
    CRoom* room = roomAt(house, p.x, p.y);
    if (!room)
        return nullptr;
    return p.part == Part::Floor ? &room->getFloor() : &room->getCeiling();
}

// Holds the size, rotation and offsets given to a textured surface, kept by texture name so the
// carried values can be compared.
struct Transform {
    float width, height, rotation, u, v;
};

class SurfaceCarry : public ::testing::TestWithParam<CarryCase> {};

} // namespace

TEST_P(SurfaceCarry, SurfacesTakeTheLookOfWhatTheyStandOn)
{
    const CarryCase& c = GetParam();
    MessageRecorder messages;
    PlanModel beforePlan = givenPlan(c.before);
    auto before = givenHouse(beforePlan);
    std::map<std::string, Transform> given;
    // Each surface gets a different transform from its index, so a look carried from the wrong
    // source fails the comparisons. For example, k = 2 gives 100 x 50, rotation 20 and offsets 0.2
    // and 0.1.
    for (std::size_t i = 0; i < c.textured.size(); ++i) {
        CSurfaceMesh* s = surfaceAt(*before, c.textured[i].at);
        ASSERT_TRUE(s) << c.textured[i].texture;
        const float k = float(i);
        const Transform t{80 + 10 * k, 40 + 5 * k, 10 * k, 0.1f * k, 0.05f * k};
        s->setTextureName(c.textured[i].texture);
        s->setTextureSize(t.width, t.height);
        s->setTextureRotation(t.rotation);
        s->setTextureOffset(t.u, t.v);
        s->updateTextureCoords();
        // Keyed by texture name, so the names within one case must differ or a later transform
        // replaces an earlier one.
        given[c.textured[i].texture] = t;
    }
    // The house as the plan built it, and as a saved scene brings it back.
    Tessel::HouseSceneInfo saved;
    // Saving to a scene and loading into a second house lets the test capture looks from both the
    // built house and the restored one.
    before->getSceneInfo(saved);
    CHouse restored;
    restored.load(saved);

    for (const CHouse* old : std::vector<const CHouse*>{before.get(), &restored}) {
        SCOPED_TRACE(old == before.get() ? "built" : "restored");
        const HouseLooks looks = captureLooks(*old);
        // The after-house is rebuilt for each old house, so the first carry leaves no looks on the
        // surfaces the second carry fills.
        PlanModel afterPlan = givenPlan(c.after);
        auto after = givenHouse(afterPlan);
        const CarryCount count = carryLooks(looks, *after);
        EXPECT_EQ(count.carried, c.carried);
        EXPECT_EQ(count.lost, c.lost);
        for (const Look& e : c.expected) {
            SCOPED_TRACE(testing::Message() << "at " << e.at.x << ", " << e.at.y);
            const CSurfaceMesh* s = surfaceAt(*after, e.at);
            ASSERT_TRUE(s);
            EXPECT_EQ(s->getTextureName(), e.texture);
            // Plain surfaces have no entry in given, so given.at would throw for them.
            if (e.texture.empty())
                continue;
            const Transform& t = given.at(e.texture);
            EXPECT_NEAR(s->getTextureWidth(), t.width, 0.01f) << "the tile keeps its size on a longer face";
            EXPECT_NEAR(s->getTextureHeight(), t.height, 0.01f);
            EXPECT_FLOAT_EQ(s->getTextureRotation(), t.rotation);
            EXPECT_FLOAT_EQ(s->getTextureOffsetU(), t.u);
            EXPECT_FLOAT_EQ(s->getTextureOffsetV(), t.v);
        }
    }
    // gtest builds the streamed message only when the check fails, so front() is read only when
    // the list is not empty.
    EXPECT_TRUE(messages.messages.empty()) << messages.messages.front();
}

// Names each instance after its case, such as
// Rebuilds/SurfaceCarry.SurfacesTakeTheLookOfWhatTheyStandOn/WallSplit.
INSTANTIATE_TEST_SUITE_P(Rebuilds, SurfaceCarry, ::testing::ValuesIn(carryCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// matchFace returns the index of the old face, or -1. A span from -50 to 120 overlaps the first
// face by 100 and the second by 20, so it picks 0. A span given as 300 to 50 matches the same way
// as 50 to 300. An offset of 1.5 from the line still matches, while 5 does not, and a span that
// only touches at an end matches nothing.
TEST(SurfaceCarryMatch, FacesMatchOnTheSameSideOfTheSameLineByMostOverlap)
{
    // Old faces along the x axis on the side of +y, one on the other side,
    // and one on a parallel line 10 units away.
    auto face = [](double from, double to, double y, double side) {
        FaceFootprint f;
        f.origin = {0, y};
        f.direction = {1, 0};
        f.from = from;
        f.to = to;
        f.side = {0, side};
        return f;
    };
    const std::vector<FaceFootprint> old{face(0, 100, 0, 1), face(100, 400, 0, 1), face(0, 400, 0, -1),
                                         face(0, 400, 10, 1)};
    struct Row {
        const char* what;
        FaceFootprint face;
        int match;
    } rows[] = {
        {"mostly over the second", face(50, 300, 0, 1), 1},
        {"mostly over the first", face(-50, 120, 0, 1), 0},
        {"drawn the other way round", face(300, 50, 0, 1), 1},
        {"within the line's tolerance", face(50, 300, 1.5, 1), 1},
        {"the other side", face(0, 400, 0, -1), 2},
        {"touching at an end only", face(400, 600, 0, 1), -1},
        {"beyond every old face", face(500, 600, 0, 1), -1},
        {"on no old line", face(0, 400, 5, 1), -1},
    };
    for (const Row& r : rows)
        EXPECT_EQ(matchFace(r.face, old), r.match) << r.what;

    FaceFootprint turned = face(0, 400, 0, 1);
    // Although its span overlaps the old faces fully, a face turned this far from their lines
    // matches none.
    turned.direction = {0.99, 0.141}; // about 8 degrees off
    EXPECT_EQ(matchFace(turned, old), -1);
}

TEST(SurfaceCarryMatch, RoomsShareTheAreaTheirTrianglesShare)
{
    auto square = [](double x0, double y0, double x1, double y1) {
        RoomFootprint r;
        // One triangle clockwise, one counter-clockwise: both count.
        r.triangles = {{{{x0, y0}, {x1, y1}, {x1, y0}}}, {{{x0, y0}, {x1, y1}, {x0, y1}}}};
        r.min = {x0, y0};
        r.max = {x1, y1};
        return r;
    };
    // Squares 0..100 and 50..150 overlap on 50 x 50, which is 2500. Squares sharing only the edge
    // at x 100 overlap by exactly 0.
    EXPECT_NEAR(overlapArea(square(0, 0, 100, 100), square(50, 50, 150, 150)), 2500, 1e-6);
    EXPECT_NEAR(overlapArea(square(0, 0, 100, 100), square(0, 0, 100, 100)), 10000, 1e-6);
    EXPECT_EQ(overlapArea(square(0, 0, 100, 100), square(100, 0, 200, 100)), 0);
    const std::vector<RoomFootprint> old{square(0, 0, 100, 100), square(100, 0, 300, 100)};
    // Square 20..160 overlaps the first old room by 8000 and the second by 6000, so it picks 0.
    // Square 90..300 overlaps them by 1000 and 20000, so it picks 1. An empty footprint matches
    // nothing.
    EXPECT_EQ(matchRoom(square(20, 0, 160, 100), old), 0);
    EXPECT_EQ(matchRoom(square(90, 0, 300, 100), old), 1);
    EXPECT_EQ(matchRoom(square(500, 0, 600, 100), old), -1);
    EXPECT_EQ(matchRoom(RoomFootprint(), old), -1);
}
