// The bake front end without a display: records made from scene nodes, the
// light settings, the parameter map, the progress display and its feed.
#include "bake/Lumivane.h"
#include "bus/MessageIds.h"
#include "scene3d/BakeManager.h"
#include "scene3d/BakeParameters.h"
#include "scene3d/BakeProgress.h"
#include "scene3d/BakeProgressFeed.h"
#include "tests/support/RecordingEntity.h"
#include "tests/support/RecordingSceneNode.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>
#include <tuple>
#include <vector>

namespace {

// An entity that claims an engine entity; the records only carry the pointer.
class EngineEntity : public recording::RecordingEntity
{
public:
    // Forwards name, mesh and the baked flag to RecordingEntity and adds one submesh per material
    // name, its other two fields left empty, so the material list decides how many submesh entries
    // a record gets.
    EngineEntity(std::string name, std::string mesh, bool baked, std::vector<std::string> materials)
        : RecordingEntity(std::move(name), std::move(mesh), baked)
    {
        for (auto& m : materials)
            subs.push_back({m, {}, {}});
    }
    Ogre::Entity* getEngineEntity() const override { return reinterpret_cast<Ogre::Entity*>(const_cast<char*>(&tag)); }
    // Only its address matters; the value is never read.
    char tag = 0;
};

// Each SetUp builds a new BakeManager over two temporary folders, with a parameter reader that
// logs every resource it is asked about and a name maker that hands out numbered light-map names;
// the LightsStandInsAndTinyScales test calls SetUp again per case to start from an empty manager.
struct FrontEnd : ::testing::Test {
    TempFolder meshes, maps;
    std::unique_ptr<BakeManager> manager;
    std::vector<std::string> asked; // resources whose render parameters were read
    // Not reset by SetUp, so when a test calls SetUp again the map numbering carries on from where
    // it stopped.
    int names = 0;

    void SetUp() override
    {
        manager.reset(); // one baker at a time
        asked.clear();
        manager = std::make_unique<BakeManager>(nullptr, Ogre::ColourValue(0.5f, 0.5f, 0.5f, 1), 15.0f, meshes.path(),
                                                maps.path());
        // Only chair.mesh gets a parameter, ReflectRatio 0.7, so a record's params show whether
        // the reader was asked under that exact name, and asked shows every call in order.
        manager->setParamReader([this](const std::string& resource) {
            asked.push_back(resource);
            std::map<std::string, std::string> p;
            if (resource == "chair.mesh")
                p["ReflectRatio"] = "0.7";
            return p;
        });
        // Pre-increment: the first name handed out is map1.
        manager->setNameMaker([this] { return "map" + std::to_string(++names); });
    }

    // Every node gets the same pose; the quaternion (0.5, 0.5, 0.5, 0.5) has unit length (4 × 0.25
    // = 1), and the scale is uniform so a record can carry it as one float.
    static std::unique_ptr<recording::RecordingSceneNode> node(const std::string& name, float scale = 1)
    {
        auto n = std::make_unique<recording::RecordingSceneNode>(name, nullptr);
        n->setPosition({1, 2, 3});
        n->setOrientation({0.5f, 0.5f, 0.5f, 0.5f});
        n->setScale({scale, scale, scale});
        return n;
    }

    void addLight(const std::string& name)
    {
        auto* p = new LightParam;
        p->name = name;
        manager->setLightParam(p);
    }
};

// The baker's singleton exists exactly while the manager does, and find returning 0 means its mesh
// path starts with the fixture's mesh folder.
TEST_F(FrontEnd, BakerLivesAsLongAsTheFrontEnd)
{
    EXPECT_NE(bake::Lumivane::getSingletonPtr(), nullptr);
    EXPECT_EQ(bake::Lumivane::getSingleton().getMeshPath().find(meshes.path()), 0u);
    manager.reset();
    EXPECT_EQ(bake::Lumivane::getSingletonPtr(), nullptr);
}

// A node with two entities gives one record per entity, in attach order, each named after its own
// mesh with the extension replaced: sofa.mesh becomes sofa_bake.mesh.
TEST_F(FrontEnd, NodeWithTwoEntitiesGivesTwoRecordsWithItsPose)
{
    auto n = node("sofa1");
    EngineEntity a("sofa1", "sofa.mesh", false, {"leather"}), b("sofa1b", "cushion.mesh", false, {"cloth"});
    n->attachEntity(&a);
    n->attachEntity(&b);
    // The second argument is the house-part flag; false here, so meshes get new names and keepMesh
    // stays 0.
    manager->appendRecords({n.get()}, false);

    const auto& records = *manager->records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].name, "sofa_bake.mesh");
    EXPECT_EQ(records[1].name, "cushion_bake.mesh");
    for (const auto& r : records) {
        EXPECT_EQ(r.position, Ogre::Vector3(1, 2, 3));
        EXPECT_EQ(r.orientation, Ogre::Quaternion(0.5f, 0.5f, 0.5f, 0.5f));
        EXPECT_FLOAT_EQ(r.scale, 1.0f);
        EXPECT_EQ(r.keepMesh, 0u);
    }
    // The static_cast matters: word holds the entity's address as seen through its IEntity base,
    // which need not equal the derived object's address.
    EXPECT_EQ(records[0].word, reinterpret_cast<std::uintptr_t>(static_cast<yake::graphics::IEntity*>(&a)));
    EXPECT_EQ(records[0].entity, a.getEngineEntity());
}

TEST_F(FrontEnd, LightsStandInsAndTinyScales)
{
    struct Case {
        const char* what;
        float scale;
        bool house;
        bool light;
        bool engine;
        std::size_t records;
        float sentScale;
    } cases[] = {
        {"a model", 1.0f, false, false, true, 1, 1.0f},
        {"a light model is not baked", 1.0f, false, true, true, 0, 0},
        {"a house part with a light setting is not baked", 1.0f, true, true, true, 0, 0},
        {"a house part", 1.0f, true, false, true, 1, 1.0f},
        {"scale below 0.001 is sent as 1", 0.0005f, false, false, true, 1, 1.0f},
        {"scale 0.001 is sent as it is", 0.001f, false, false, true, 1, 0.001f},
    };
    // SetUp is called per case so the light setting of one case, and its records, do not leak into
    // the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        auto n = node("n1", c.scale);
        EngineEntity e("n1", "box.mesh", false, {"wood"});
        n->attachEntity(&e);
        // The light setting is stored under the node's name, n1, which is what makes the node
        // count as a light and give no record.
        if (c.light)
            addLight("n1");
        manager->appendRecords({n.get()}, c.house);
        ASSERT_EQ(manager->records()->size(), c.records);
        if (c.records) {
            // 0.0005 is below 0.001 and goes out as 1, while 0.001 itself goes out unchanged, so
            // the cut-off is strict.
            EXPECT_FLOAT_EQ(manager->records()->front().scale, c.sentScale);
            EXPECT_EQ(manager->records()->front().keepMesh, c.house ? 1u : 0u);
        }
    }
}

// A plain RecordingEntity does not override getEngineEntity, and such an entity produces no
// record.
TEST_F(FrontEnd, EntityWithoutEngineEntityGivesNoRecord)
{
    auto n = node("ghost1");
    recording::RecordingEntity standIn("ghost1", "missing.mesh", false);
    n->attachEntity(&standIn);
    manager->appendRecords({n.get()}, false);
    EXPECT_TRUE(manager->records()->empty());
}

// Four kinds of entity in one run: a fresh model, one baked before, one whose resource has no
// parameters, and a house part, appended in that order.
TEST_F(FrontEnd, NamesAndRenderParameters)
{
    auto n = node("chair1");
    EngineEntity fresh("chair1", "chair.mesh", false, {"wood", "cloth"});
    n->attachEntity(&fresh);
    auto n2 = node("chair2");
    EngineEntity baked("chair2", "chair_bake.mesh", true, {"bake-chair2-0-wood"});
    n2->attachEntity(&baked);
    auto n3 = node("lamp1");
    EngineEntity undescribed("lamp-2", "lamp.mesh", false, {"glass"});
    n3->attachEntity(&undescribed);
    auto wall = node("wall1");
    EngineEntity part("wall1", "wall1.mesh", false, {"paint"});
    wall->attachEntity(&part);

    manager->appendRecords({n.get(), n2.get(), n3.get()}, false);
    manager->appendRecords({wall.get()}, true);
    const auto& r = *manager->records();
    ASSERT_EQ(r.size(), 4u);

    EXPECT_EQ(r[0].name, "chair_bake.mesh");
    ASSERT_EQ(r[0].subMeshes.size(), 2u);
    // Fresh material names follow bake-entity-index-material, with the submesh index counted from
    // 0: chair1's second submesh, cloth, becomes bake-chair1-1-cloth.
    EXPECT_EQ(r[0].subMeshes[0].newMaterialName, "bake-chair1-0-wood");
    EXPECT_EQ(r[0].subMeshes[1].newMaterialName, "bake-chair1-1-cloth");
    EXPECT_EQ(r[0].subMeshes[1].index, 1);
    EXPECT_EQ(r[0].subMeshes[1].name, "cloth");
    EXPECT_EQ(r[0].params.at("ReflectRatio"), "0.7");
    EXPECT_EQ(r[0].ownMap, 0u);

    // Baked before: names kept, parameters of the resource without "_bake".
    EXPECT_EQ(r[1].name, "chair_bake.mesh");
    EXPECT_EQ(r[1].subMeshes[0].newMaterialName, "bake-chair2-0-wood");
    // chair_bake.mesh is looked up as chair.mesh, which is why the reader answers with 0.7 and why
    // asked holds chair.mesh twice.
    EXPECT_EQ(r[1].params.at("ReflectRatio"), "0.7");
    EXPECT_EQ(r[1].ownMap, 1u);

    // No description: no parameters; a dash in the entity's name is not a separator.
    EXPECT_TRUE(r[2].params.empty());
    // The entity name lamp-2 appears as lamp_2, so the dashes in a material name only ever
    // separate its own fields.
    EXPECT_EQ(r[2].subMeshes[0].newMaterialName, "bake-lamp_2-0-glass");

    // House parts keep mesh and material names and read no parameters.
    EXPECT_EQ(r[3].name, "wall1.mesh");
    EXPECT_EQ(r[3].subMeshes[0].newMaterialName, "paint");
    EXPECT_EQ(r[3].keepMesh, 1u);
    // The house part wall1 is never passed to the reader; the order matches the append order.
    EXPECT_EQ(asked, (std::vector<std::string>{"chair.mesh", "chair.mesh", "lamp.mesh"}));

    // A fresh light-map name for every submesh.
    EXPECT_EQ(r[0].subMeshes[0].lightMapName, "map1");
    // Counted across records, house parts included: r[0] takes map1 and map2 for its two
    // submeshes, r[1] map3, r[2] map4, so the wall gets map5.
    EXPECT_EQ(r[3].subMeshes[0].lightMapName, "map5");
}

TEST_F(FrontEnd, LibraryParametersWithoutLibraryAreEmpty)
{
    // A static call with no library loaded gives an empty map rather than failing.
    EXPECT_TRUE(BakeManager::libraryParams("chair.mesh").empty());
}

TEST_F(FrontEnd, LightSettingsAreKeptReplacedAndRemoved)
{
    auto* first = new LightParam;
    first->name = "lamp1";
    manager->setLightParam(first);
    EXPECT_EQ(manager->getLightParam("lamp1"), first);

    auto* second = new LightParam;
    second->name = "lamp1";
    second->energy = 3;
    second->particleCount = 5;
    // For a name already held, the values are copied into the stored object: energy 3 and
    // particleCount 5 show up through first.
    manager->setLightParam(second); // takes the values, the stored one stays
    ASSERT_EQ(manager->getLightParam("lamp1"), first);
    EXPECT_FLOAT_EQ(first->energy, 3);
    EXPECT_EQ(first->particleCount, 5u);

    // An unknown name changes nothing; removing lamp1 afterwards leaves the map empty.
    manager->removeLightParam("nothing");
    manager->removeLightParam("lamp1");
    EXPECT_EQ(manager->getLightParam("lamp1"), nullptr);
    EXPECT_TRUE(manager->lightParams().empty());
}

TEST_F(FrontEnd, CollectionWithoutWorldOnlyClearsTheBaker)
{
    auto n = node("chair1");
    EngineEntity e("chair1", "chair.mesh", false, {"wood"});
    n->attachEntity(&e);
    manager->appendRecords({n.get()}, false);
    // The manager was built with a null first argument, and collecting then leaves the appended
    // record in place.
    manager->collectEntities();
    EXPECT_EQ(manager->records()->size(), 1u); // untouched: nothing collected
}

TEST_F(FrontEnd, DisplayFlagAnswersOnlyItsTwoIds)
{
    // Both display ids answer 1 whatever the value carried (3 or -1); any other id, or no message
    // at all, answers -1.
    EXPECT_EQ(manager->onDisplayFlag(std::make_shared<MessageData>(MSG_MODEL_DISPLAY_ON, 3)), 1);
    EXPECT_EQ(manager->onDisplayFlag(std::make_shared<MessageData>(MSG_MODEL_DISPLAY_OFF, -1)), 1);
    EXPECT_EQ(manager->onDisplayFlag(std::make_shared<MessageData>(MSG_MODEL_LIGHT_SETTINGS, 3)), -1);
    EXPECT_EQ(manager->onDisplayFlag(nullptr), -1);
}

TEST(BakeParameters, DefaultMapAndSizes)
{
    const BakeParameters defaults;
    const std::map<std::string, std::string> expected{{"Width", "128"}, {"MaxD", "20"}, {"CircleDiv", "3"},
                                                      {"ArcDiv", "3"},  {"IGK", "4"},   {"AOK", "0.1"},
                                                      {"CorrSize", "3"}, {"ThreadCount", "3"}};
    // With the default size index the width is 128; the first size gives 16 and the last gives
    // 1024.
    EXPECT_EQ(defaults.makeParamMap(), expected);
    BakeParameters p;
    p.sizeIndex = 0;
    EXPECT_EQ(p.makeParamMap().at("Width"), "16");
    p.sizeIndex = BakeParameters::kSizeCount - 1;
    EXPECT_EQ(p.makeParamMap().at("Width"), "1024");
}

TEST(BakeParameters, RefusedValues)
{
    struct Case {
        bool (*check)(double);
        double value;
        bool ok;
    } cases[] = {
        {&BakeParameters::particlesOk, -1, false},      {&BakeParameters::particlesOk, 10000000, true},
        {&BakeParameters::particlesOk, 10000001, false}, {&BakeParameters::bouncesOk, 1000, true},
        {&BakeParameters::bouncesOk, 1001, false},      {&BakeParameters::bouncesOk, -1, false},
        {&BakeParameters::divisionsOk, 64, true},       {&BakeParameters::divisionsOk, 65, false},
        {&BakeParameters::divisionsOk, -1, false},      {&BakeParameters::radiusOk, 0, false},
        {&BakeParameters::radiusOk, 0.01, true},        {&BakeParameters::angleOk, 180, true},
        {&BakeParameters::angleOk, 180.5, false},       {&BakeParameters::angleOk, -1, false},
    };
    // Each check accepts its upper bound and refuses anything past it or below range: 10,000,000
    // particles, 1000 bounces, 64 divisions and 180 degrees pass; a radius of 0 is refused and
    // 0.01 passes.
    for (const Case& c : cases)
        EXPECT_EQ(c.check(c.value), c.ok) << c.value;
}

TEST(BakeProgress, DisplayTable)
{
    using Step = std::tuple<int, int, int, bool, float>; // id, count, serial, shown?, percentage
    const int D = MSG_BAKE_TEXELS_DONE, A = MSG_BAKE_TEXELS_ADDED;
    struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"the first message only sets the base", {{A, 100, 1, false, 0}, {D, 50, 1, true, 50}, {D, 25, 1, true, 75}}},
        {"steps of 0.1 or less are not shown", {{A, 1000, 1, false, 0}, {D, 1, 1, false, 0}, {D, 2, 1, true, 0.3f}}},
        {"done before added counts against one texel, never above 100",
         {{D, 5, 1, false, 100}, {A, 10, 1, false, 100}, {D, 5, 1, false, 100}}},
        {"above 99.95 shows 100", {{A, 100000, 1, false, 0}, {D, 99960, 1, true, 100}}},
        {"counts of another bake change nothing", {{A, 100, 1, false, 0}, {D, 50, 2, false, 0}, {D, 10, 1, true, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BakeProgress p;
        p.start(1);
        for (const Step& s : c.steps) {
            // add reports whether the display should change; shown is the percentage now on
            // display. With a base of 1000, done 1 is 0.1% and stays hidden, then 2 more make
            // 3/1000 = 0.3%, which is shown; 99960 of 100000 is 99.96% and shows as 100.
            EXPECT_EQ(p.add(std::get<0>(s), std::get<1>(s), std::get<2>(s)), std::get<3>(s));
            EXPECT_NEAR(p.shown(), std::get<4>(s), 1e-3);
        }
    }
}

TEST(BakeProgress, AfreshPerBakeAndNothingAfterTheEnd)
{
    BakeProgress p;
    p.start(1);
    p.add(MSG_BAKE_TEXELS_ADDED, 10, 1);
    EXPECT_TRUE(p.add(MSG_BAKE_TEXELS_DONE, 10, 1));
    EXPECT_FLOAT_EQ(p.shown(), 100);
    p.stop();
    // After stop, even a matching serial is ignored.
    EXPECT_FALSE(p.add(MSG_BAKE_TEXELS_DONE, 10, 1)); // late counts after the end
    p.start(2);
    EXPECT_FALSE(p.add(MSG_BAKE_TEXELS_ADDED, 100, 2));
    EXPECT_FLOAT_EQ(p.shown(), 0);
    // start(2) set the display back to 0, and a count still tagged with serial 1 is dropped; 20 of
    // 100 then shows 20.
    EXPECT_FALSE(p.add(MSG_BAKE_TEXELS_DONE, 90, 1)); // the last bake's
    EXPECT_TRUE(p.add(MSG_BAKE_TEXELS_DONE, 20, 2));
    EXPECT_FLOAT_EQ(p.shown(), 20);
}

TEST(BakeProgressFeed, BatchesCountsFromManyThreads)
{
    // One thread; a few; more threads than the feed has counting slots.
    for (int threads : {1, 4, 20}) {
        SCOPED_TRACE(threads);
        std::mutex m;
        std::vector<std::tuple<int, int, int>> posted;
        // Posts are collected under a lock so the vector stays consistent whichever threads the
        // feed posts from; the last argument is the batching interval.
        BakeProgressFeed feed([&](int id, int n, int serial) {
            std::lock_guard<std::mutex> lock(m);
            posted.emplace_back(id, n, serial);
        }, std::chrono::milliseconds(1));
        feed.start(7);
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&] {
                for (int i = 0; i < 20000; ++i) {
                    feed.addAdded(1);
                    feed.addDone(1);
                }
            });
        for (auto& w : workers)
            w.join();
        feed.flush();
        long long added = 0, done = 0;
        for (size_t i = 0; i < posted.size(); ++i) {
            // Every batch carries the serial given to start.
            EXPECT_EQ(std::get<2>(posted[i]), 7);
            (std::get<0>(posted[i]) == MSG_BAKE_TEXELS_ADDED ? added : done) += std::get<1>(posted[i]);
            // No batch counts texels done beyond those added (its own added count included).
            if (std::get<0>(posted[i]) == MSG_BAKE_TEXELS_DONE) {
                const bool addedFollows = i + 1 < posted.size() && std::get<0>(posted[i + 1]) == MSG_BAKE_TEXELS_ADDED;
                // Example: a batch posted as done 30 then added 30 is checked at the done entry
                // before its added count has been summed, so the next entry's count is allowed on
                // top.
                EXPECT_LE(done, added + (addedFollows ? std::get<1>(posted[i + 1]) : 0)) << "batch " << i;
            }
        }
        EXPECT_EQ(added, 20000LL * threads);
        EXPECT_EQ(done, 20000LL * threads);
        // Each thread makes 40000 counts (20000 added, 20000 done); fewer than 2000 posts per
        // thread means batches average more than 20 counts.
        EXPECT_LT(posted.size(), 2000u * threads); // batched, not one per texel
        // Within a batch, done goes before added: the bus hands out added first.
        ASSERT_GE(posted.size(), 2u);
        EXPECT_EQ(std::get<0>(posted[posted.size() - 2]), MSG_BAKE_TEXELS_DONE);
        // The batches are counted per bake.
        EXPECT_GT(feed.batches(), 0);
        // Restarting with a new serial sets the batch count back to zero.
        feed.start(8);
        EXPECT_EQ(feed.batches(), 0);
    }
}

} // namespace
