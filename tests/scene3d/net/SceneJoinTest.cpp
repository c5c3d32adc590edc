// A join leaves this scene holding exactly the shared scene's models at its
// poses, whatever the local node names became through saves and reopenings,
// and every model of it reachable by the later edits' net ids.
#include "tests/scene3d/net/NetFixture.h"

#include "scene3d/net/SceneJoin.h"

#include <set>

using namespace collab;
using yake::math::Quaternion;
using yake::math::Vector3;

namespace {

// A model already in this scene before the join; the test gives each one a local id in listing
// order, starting at 1, and places it at this position.
struct LocalModel {
    std::string name;
    Vector3 at;
};

// One record of the shared scene's data message; added sends it in data.added instead of
// data.models, and removed travels as the record's locked flag, which the cases expect to leave
// the model neither kept nor placed.
struct SharedModel {
    int netId;
    std::string name; // node name; the resource for a model added in the session
    Vector3 at;
    bool added = false;
    bool removed = false;
};

// One join scenario; library lists the resources present here, so a shared model missing here is
// placed when its resource is listed and fetched otherwise.
struct JoinCase {
    const char* what;
    std::vector<LocalModel> local;
    std::vector<std::string> library;
    std::vector<SharedModel> shared;
    // Net id → the local model that takes it, or "placed:" / "fetched:" and
    // the resource it is made from. Local models named nowhere leave.
    std::map<int, std::string> outcome;
};

// Traced example, "the same resource twice": shared chair.mesh11 at (98, 0, 3) and chair.mesh21 at
// (-4, 0, 1) match no local name, so each takes the local model of stem chair.mesh nearest to it,
// chair.mesh211 at (100, 0, 0) and chair.mesh111 at (0, 0, 0). The next case has an exact name win
// over a nearer model, and the sixth strips only trailing digits, so sofa2.mesh11 is fetched as
// sofa2.mesh.
const JoinCase kCases[] = {
    {"the scene both opened from one file: by node name",
     {{"table.mesh11", {0, 0, 0}}, {"chair.mesh11", {-90, 0, 10}}},
     {"table.mesh", "chair.mesh"},
     {{1, "table.mesh11", {5, 0, 0}}, {2, "chair.mesh11", {-90, 0, 10}}},
     {{1, "table.mesh11"}, {2, "chair.mesh11"}}},
    {"saved and reopened: every name one digit longer",
     {{"table.mesh111", {40, 0, 0}}, {"chair.mesh111", {-90, 0, 10}}, {"chair.mesh211", {100, 0, -5}}},
     {"table.mesh", "chair.mesh"},
     {{1, "table.mesh11", {0, 0, 0}}, {2, "chair.mesh11", {-90, 0, 10}}, {3, "chair.mesh21", {100, 0, -5}}},
     {{1, "table.mesh111"}, {2, "chair.mesh111"}, {3, "chair.mesh211"}}},
    {"the same resource twice: the nearest takes each pose",
     {{"chair.mesh111", {0, 0, 0}}, {"chair.mesh211", {100, 0, 0}}},
     {"chair.mesh"},
     {{7, "chair.mesh11", {98, 0, 3}}, {8, "chair.mesh21", {-4, 0, 1}}},
     {{7, "chair.mesh211"}, {8, "chair.mesh111"}}},
    {"a name taken as it is before a nearer model of its resource",
     {{"chair.mesh11", {0, 0, 0}}, {"chair.mesh21", {100, 0, 0}}},
     {"chair.mesh"},
     {{7, "chair.mesh11", {100, 0, 0}}, {8, "chair.mesh21", {0, 0, 0}}},
     {{7, "chair.mesh11"}, {8, "chair.mesh21"}}},
    {"a model here that the shared scene lacks leaves",
     {{"table.mesh111", {0, 0, 0}}, {"lamp.mesh11", {3, 0, 3}}, {"chair.mesh111", {1, 0, 1}}},
     {"table.mesh", "lamp.mesh", "chair.mesh"},
     {{1, "table.mesh11", {0, 0, 0}}, {2, "chair.mesh11", {1, 0, 1}}, {3, "chair.mesh21", {0, 0, 0}, false, true}},
     {{1, "table.mesh111"}, {2, "chair.mesh111"}}},
    {"a shared model missing here: placed from its resource, or fetched",
     {{"table.mesh111", {0, 0, 0}}},
     {"table.mesh", "chair.mesh"},
     {{1, "table.mesh11", {0, 0, 0}}, {2, "chair.mesh21", {7, 0, 7}}, {3, "sofa2.mesh11", {9, 0, 9}},
      {4, "rug.mesh31", {2, 0, 2}}},
     {{1, "table.mesh111"}, {2, "placed:chair.mesh"}, {3, "fetched:sofa2.mesh"}, {4, "fetched:rug.mesh"}}},
    {"a resource whose name ends in digits placed under that name",
     {},
     {"sofa2", "sofa"},
     {{3, "sofa21", {9, 0, 9}}},
     {{3, "placed:sofa2"}}},
    {"added in the session and saved here: the saved model takes it",
     {{"table.mesh111", {0, 0, 0}}, {"lamp.mesh11", {5, 0, 5}}},
     {"table.mesh", "lamp.mesh"},
     {{1, "table.mesh11", {0, 0, 0}}, {30, "lamp.mesh", {5, 0, 6}, true}, {31, "lamp.mesh", {-8, 0, 0}, true}},
     {{1, "table.mesh111"}, {30, "lamp.mesh11"}, {31, "placed:lamp.mesh"}}},
    {"removed in the session: neither kept nor placed",
     {{"chair.mesh111", {0, 0, 0}}, {"chair.mesh11", {50, 0, 0}}},
     {"chair.mesh"},
     {{2, "chair.mesh11", {0, 0, 0}, false, true}, {3, "chair.mesh21", {0, 0, 0}, false, true}},
     {}},
    {"names without a resource are ignored",
     {{"table.mesh11", {0, 0, 0}}},
     {"table.mesh"},
     {{1, "table.mesh11", {0, 0, 0}}, {2, "nobody", {0, 0, 0}}, {3, "../x1", {0, 0, 0}}, {4, "42", {0, 0, 0}}},
     {{1, "table.mesh11"}}},
};

// gtest prints the parameter through this overload, so a failing case is reported by its
// description rather than as raw bytes.
void PrintTo(const JoinCase& c, std::ostream* out)
{
    *out << c.what;
}

class SceneJoinTable : public NetFixture, public ::testing::WithParamInterface<JoinCase>
{
};

} // namespace

TEST_P(SceneJoinTable, LeavesExactlyTheSharedModels)
{
    const JoinCase& c = GetParam();
    // Local node name to local id, handed to the net layer as the model name map; the second map,
    // empty here, is the surface map (the events test passes "wall" there).
    std::map<std::string, int> names;
    int next = 1;
    for (const LocalModel& m : c.local) {
        names[m.name] = next;
        // Indexing with a fresh id creates the local model, which hasModel later reports.
        scene.models[next].position = m.at;
        ++next;
    }
    net.setNameMaps(names, {});
    for (const std::string& r : c.library)
        scene.library[r] = true;
    s2cEvtSceneDataMsg data;
    // The header becomes this side's client id, as SceneDataTakesOverTheSharedState checks with
    // clientId().
    data.header = 4;
    for (const SharedModel& m : c.shared) {
        SceneModelRecord r;
        r.netId = m.netId;
        r.nodeName = m.name;
        r.position = m.at;
        // Every record carries the same unit, non-identity orientation and a scale of 1.5, so a
        // kept model is seen to take its pose from the record rather than keep its own.
        r.orientation = Quaternion(0.7071068f, 0, 0.7071068f, 0);
        r.scale = Vector3(1.5f);
        // A model removed in the session travels as a locked record.
        r.locked = m.removed;
        (m.added ? data.added : data.models).push_back(r);
    }
    // Called once every record has been pushed and before delivery, as each data message in these
    // tests is.
    data.syncCounts();
    deliver(data);

    // kept gathers the local names the outcome keeps; made counts the placed or fetched entries
    // the outcome asks for, checked against the scene's totals afterwards.
    std::set<std::string> kept;
    std::size_t made = 0;
    for (const SharedModel& m : c.shared) {
        auto expected = c.outcome.find(m.netId);
        int local = -1;
        // A net id the outcome leaves out must map to no local id and be neither placed nor queued
        // for fetching.
        if (expected == c.outcome.end()) {
            EXPECT_FALSE(net.localIdOf(m.netId, local)) << m.name;
            EXPECT_EQ(scene.placed.count(m.netId) + scene.pending.count(m.netId), 0u) << m.name;
            continue;
        }
        const std::string& want = expected->second;
        // rfind at position 0 is a prefix test: for "fetched:rug.mesh" only the second pass goes
        // on, checking scene.pending under that net id for the name rug.mesh, the record's
        // position and scale 1.5.
        for (const char* how : {"placed:", "fetched:"}) {
            if (want.rfind(how, 0) != 0)
                continue;
            ++made;
            auto& list = std::string(how) == "placed:" ? scene.placed : scene.pending;
            ASSERT_EQ(list.count(m.netId), 1u) << m.name << " " << how;
            EXPECT_EQ(list[m.netId].name, want.substr(std::string(how).size()));
            EXPECT_EQ(list[m.netId].position, m.at);
            EXPECT_EQ(list[m.netId].scale, Vector3(1.5f));
        }
        // Only made models carry a colon in their outcome; what remains names a local model that
        // must now hold the net id.
        if (want.find(':') != std::string::npos)
            continue;
        kept.insert(want);
        ASSERT_TRUE(net.localIdOf(m.netId, local)) << m.name;
        // The local id must be the one this test gave that name, e.g. 3 for chair.mesh211 in the
        // reopened case.
        EXPECT_EQ(local, names.at(want)) << m.name;
        EXPECT_EQ(scene.models[local].position, m.at) << m.name;
        EXPECT_FLOAT_EQ(scene.models[local].scale, 1.5f);
        // For unit quaternions a dot product of 1 means the same rotation, so the record's
        // orientation was taken.
        EXPECT_NEAR(scene.models[local].orientation.dot(Quaternion(0.7071068f, 0, 0.7071068f, 0)), 1, 1e-5);
        // The other side's later move reaches it.
        s2cEvtMoveModelMsg move;
        // A later move addressed by net id must reach the kept local model, so the mapping serves
        // edits and not only the join.
        move.netId = m.netId;
        move.from = m.at;
        move.to = m.at + Vector3(0, 0, 25);
        deliver(move);
        EXPECT_EQ(scene.models[local].position, m.at + Vector3(0, 0, 25)) << m.name;
    }
    // No placed or pending entry beyond those the outcome names.
    EXPECT_EQ(scene.placed.size() + scene.pending.size(), made);
    // Local models still present must be exactly the kept ones, so each local model the outcome
    // does not name has been removed.
    std::set<std::string> left;
    for (const auto& named : names)
        if (scene.hasModel(named.second))
            left.insert(named.first);
    EXPECT_EQ(left, kept) << "the local models are the shared ones";
    for (const auto& named : names) {
        // netIdOf must succeed for each kept model and fail for each removed one.
        int netId = 0;
        EXPECT_EQ(net.netIdOf(named.second, netId), kept.count(named.first) != 0) << named.first;
    }
    EXPECT_TRUE(scene.joined);
}

INSTANTIATE_TEST_SUITE_P(Cases, SceneJoinTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<JoinCase>& info) {
                             // Parameter names use the index because the descriptions hold spaces
                             // and colons, which gtest does not accept in test names.
                             return "case" + std::to_string(info.index);
                         });

using SceneJoinMany = NetFixture;

// Hundreds of models of one resource, all renamed: each still takes the entry
// nearest to it, whether the pairs are sorted or taken entry by entry.
TEST_F(SceneJoinMany, EveryModelTakesTheNearestEntry)
{
    // Two sizes with their own id ranges: first = count * 10 gives local ids 3000 to 3299 for 300
    // and 6000 to 6599 for 600, so nothing from the first round can match the second.
    for (int count : {300, 600}) {
        SCOPED_TRACE(count);
        scene.models.clear();
        std::map<std::string, int> names;
        s2cEvtSceneDataMsg data;
        const int first = count * 10;
        for (int i = 0; i < count; ++i) {
            const int local = first + i;
            // Local names carry six digits and shared ones count - i, so no name matches as it is
            // and every pairing goes by resource stem and distance.
            names["chair.mesh" + std::to_string(100000 + i)] = local;
            scene.models[local].position = Vector3(float(i) * 3, 0, 0);
            SceneModelRecord r;
            // Net ids run against the local order: local 3000 + i gets net id 3300 - i when count
            // is 300.
            r.netId = first + count - i; // not in the local order
            r.nodeName = "chair.mesh" + std::to_string(count - i);
            // Shared entry i lies 1 away from local model i at (3i, 0, 0), while every other local
            // model is at least sqrt(10) away, so the nearest pairing is unique.
            r.position = Vector3(float(i) * 3, 0, 1);
            data.models.push_back(r);
        }
        net.setNameMaps(names, {});
        data.syncCounts();
        deliver(data);
        // Every local model was kept: none removed, none placed or queued.
        ASSERT_EQ(scene.models.size(), std::size_t(count));
        for (int i = 0; i < count; ++i) {
            int local = 0;
            ASSERT_TRUE(net.localIdOf(first + count - i, local));
            EXPECT_EQ(local, first + i);
            EXPECT_EQ(scene.models[local].position, Vector3(float(i) * 3, 0, 1));
        }
        EXPECT_TRUE(scene.placed.empty());
        EXPECT_TRUE(scene.pending.empty());
    }
}

TEST(SceneJoinNames, ResourceStem)
{
    // Trailing digits are stripped; a name of digits only leaves an empty stem, which the join
    // treats as no resource, as the "names without a resource" case expects of "42".
    EXPECT_EQ(SceneJoin::resourceStem("chair.mesh2111"), "chair.mesh");
    EXPECT_EQ(SceneJoin::resourceStem("chair.mesh"), "chair.mesh");
    EXPECT_EQ(SceneJoin::resourceStem("42"), "");
    EXPECT_EQ(SceneJoin::resourceStem(""), "");
}
