// The 3D scene on the OGRE graphics plug-in without a display (headless):
// real meshes give their bounds, a library scene opens, saves and opens
// again unchanged, missing and corrupt meshes keep their models, and a mesh
// copied in after start is found.
#include "scene3d/I3DScene.h"
#include "scene3d/ISceneMag.h"

#include "platform/corelane/IEntity.h"
#include "platform/corelane/ISceneNode.h"
#include "platform/corelane/IWorld.h"
#include "platform/corelane/logger.h"
#include "platform/tessel/SerializeScene.h"
#include "platform/tessel/XmlText.h"
#include "sceneio/SceneLimits.h"
#include "tests/scene3d/SceneTestFolder.h"
#include "tests/scene3d/physics/PhysicsTestSupport.h"

#include <gtest/gtest.h>

#include <OgreMaterialManager.h>
#include <OgrePass.h>
#include <OgreTechnique.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <mutex>
#include <sstream>
#include <thread>
#include <utility>

using yake::math::Vector3;

namespace {

class SceneOgre : public ::testing::Test
{
protected:
    SceneOgre()
    {
        SceneTestFolder::instance()->boxes.clear();
        mag.get3DScene().setGraphicsStart(GraphicsStart{"WrapOgre", "", "headless", 1000, 659});
    }
    I3DScene& scene() { return mag.get3DScene(); }

    // Node name, mesh, baked, position, scale x, light map of sub-entity 0, stand-in.
    struct Model
    {
        std::string mesh;
        bool baked;
        Vector3 position;
        float scale;
        std::string lightMap;
        bool standIn;
        bool operator==(const Model& o) const
        {
            return mesh == o.mesh && baked == o.baked && position == o.position && scale == o.scale &&
                   lightMap == o.lightMap && standIn == o.standIn;
        }
    };
    friend void PrintTo(const Model& m, std::ostream* os)
    {
        *os << m.mesh << (m.baked ? " baked" : "") << " at " << m.position.x << ',' << m.position.y << ','
            << m.position.z << " scale " << m.scale << " light map '" << m.lightMap << "'"
            << (m.standIn ? " stand-in" : "");
    }
    std::vector<Model> models()
    {
        std::vector<Model> out;
        for (yake::graphics::ISceneNode* node : mag.getAllSceneNodes()) {
            yake::graphics::IEntity* e = node->getAttachedEntities().at(0);
            out.push_back({e->getMeshName(), e->isBaked(), node->getPosition(), node->getScale().x,
                           e->isBaked() && e->getNumSubEntities() ? e->getSubEntityLightMap(0).textureName : std::string(),
                           scene().isStandIn(e)});
        }
        std::sort(out.begin(), out.end(), [](const Model& a, const Model& b) { return a.position.x < b.position.x; });
        return out;
    }

    ISceneMag mag;
};

TEST_F(SceneOgre, HeadlessWorldLoadsMeshesWithTheirBounds)
{
    ASSERT_TRUE(mag.init3D(nullptr));
    ASSERT_NE(scene().getWorld(), nullptr);
    EXPECT_NE(scene().getWorld()->getEngineSceneManager(), nullptr);
    EXPECT_FALSE(scene().renderFrame()); // headless: nothing to render to
    const int id = scene().addModelByName("table.mesh");
    ASSERT_EQ(id, 0);
    yake::graphics::IEntity* table = scene().getModelEntity(id);
    ASSERT_NE(table->getEngineEntity(), nullptr);
    EXPECT_EQ(table->getNumSubEntities(), 2u);
    EXPECT_EQ(table->getSubEntityMaterialName(0), "Wood");
    EXPECT_EQ(table->getBoundingBoxCentre(), Vector3(0, 37.5f, 0));
    EXPECT_EQ(table->getBoundingBoxSize(), Vector3(120, 75, 80));
    EXPECT_GT(table->getBoundingRadius(), 70);
    scene().scaleModel(id, 2);
    float bottom = -1;
    ASSERT_TRUE(scene().getModelBottomHeight(id, bottom));
    EXPECT_FLOAT_EQ(bottom, 0);
    scene().setModelBottomHeight(id, 10);
    Vector3 lo, hi;
    ASSERT_TRUE(scene().getEntitiesBounds(lo, hi));
    EXPECT_EQ(lo, Vector3(-120, 10, -80));
    EXPECT_EQ(hi, Vector3(120, 160, 80));
    // A material script brought in later is read on request; a missing one is refused.
    std::ofstream(SceneTestFolder::instance()->file("res/late.material"))
        << "material Late\n{\n    technique\n    {\n        pass\n        {\n        }\n    }\n}\n";
    EXPECT_TRUE(scene().getWorld()->loadMaterialScript("late.material"));
    table->setSubEntityMaterialName(1, "Late");
    EXPECT_EQ(table->getSubEntityMaterialName(1), "Late");
    EXPECT_FALSE(scene().getWorld()->loadMaterialScript("none.material"));
    // A duplicate node name is refused, not thrown.
    EXPECT_EQ(scene().getWorld()->createSceneNode("table.mesh1", nullptr), nullptr);
}

TEST_F(SceneOgre, OpenSaveOpenKeepsEveryModel)
{
    ASSERT_TRUE(mag.init3D(nullptr));
    ASSERT_TRUE(mag.openScene("sample_room.xml"));
    const std::vector<Model> first = models();
    const std::vector<Model> expected = {
        {"chair.mesh", false, Vector3(-90, 0, 10), 1, "", false},
        {"table.mesh", false, Vector3(0, 0, 0), 1, "", false},
        {"chair_bake.mesh", true, Vector3(100, 0, -5), 2, "chair_lm.png", false},
    };
    EXPECT_EQ(first, expected);
    ASSERT_TRUE(mag.saveScene({}, "", ""));
    ASSERT_TRUE(mag.openScene("sample_room.xml"));
    EXPECT_EQ(models(), expected);
    Tessel::HouseSceneInfo house;
    EXPECT_TRUE(scene().getHouse(house));
    EXPECT_EQ(house.planName, "room_plan.txt");
}

TEST_F(SceneOgre, MissingAndCorruptMeshesKeepTheirModels)
{
    ASSERT_TRUE(mag.init3D(nullptr));
    ASSERT_TRUE(mag.openScene("broken_room.xml"));
    const std::vector<Model> expected = {
        {"broken.mesh", true, Vector3(-50, 0, 0), 3, "", true},
        {"table.mesh", false, Vector3(0, 0, 0), 1, "", false},
        {"ghost.mesh", false, Vector3(50, 0, 0), 1, "", true},
    };
    EXPECT_EQ(models(), expected);
    // Only the table collides (a mesh shape); stand-ins never reach the collision manager.
    EXPECT_EQ(scene().physics().getObjectCount(), 1u);
    EXPECT_TRUE(scene().physics().hasObject("table.mesh11"));
    EXPECT_EQ(scene().physics().getShapeType("table.mesh11"), 6);
    Vector3 lo, hi;
    ASSERT_TRUE(scene().getEntitiesBounds(lo, hi));
    EXPECT_EQ(lo, Vector3(-60, 0, -40)); // the table alone
    EXPECT_EQ(hi, Vector3(60, 75, 40));
    // Dropping either mesh makes nothing; saving writes all three back.
    EXPECT_EQ(scene().addModelByName("ghost.mesh"), -1);
    EXPECT_EQ(scene().addModelByName("broken.mesh"), -1);
    ASSERT_TRUE(mag.saveScene({}, "", ""));
    Tessel::SerializeScene stored(SceneTestFolder::instance()->file("scene/broken_room.xml"));
    ASSERT_TRUE(stored.parse());
    std::vector<Tessel::SceneNodeInfo> nodes;
    ASSERT_TRUE(stored.getSceneNodes(nodes));
    ASSERT_EQ(nodes.size(), 3u);
    ASSERT_TRUE(mag.openScene("broken_room.xml"));
    EXPECT_EQ(models(), expected);
    // Removing a stand-in's model asks nothing of the engine or the collision manager.
    scene().clearScene();
    EXPECT_TRUE(models().empty());
    EXPECT_EQ(scene().physics().getObjectCount(), 0u);
}

// The table's mesh file, damaged in ways the engine's own reader lets through
// or refuses, by name: cut at a length, bounds of NaN, an index count beyond
// the file.
std::vector<std::pair<std::string, std::string>> damagedTables()
{
    std::ifstream in(SceneTestFolder::instance()->file("mesh/table.mesh"), std::ios::binary);
    const std::string table((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::pair<std::string, std::string>> out;
    for (std::size_t cut : {100, 150, 300, 600, 1000, 1500, 1963})
        out.push_back({"cut" + std::to_string(cut) + ".mesh", table.substr(0, cut)});
    std::string nanBounds = table;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const std::size_t bounds = nanBounds.find(std::string("\x00\x90\x22\x00\x00\x00", 6)); // id, length 34
    std::memcpy(&nanBounds[bounds + 6], &nan, sizeof nan); // the box's first float
    out.push_back({"nan_bounds.mesh", nanBounds});
    std::string manyIndices = table;
    const std::size_t wood = manyIndices.find("Wood\n");
    const std::uint32_t count = 1000000;
    std::memcpy(&manyIndices[wood + 6], &count, sizeof count); // after the name and the shared flag
    out.push_back({"many_indices.mesh", manyIndices});
    return out;
}

TEST_F(SceneOgre, DamagedMeshesAreMissingOnEveryRoad)
{
    ASSERT_TRUE(mag.init3D(nullptr));
    std::ostringstream nodes;
    int n = 0;
    for (const auto& [name, bytes] : damagedTables()) {
        std::ofstream(SceneTestFolder::instance()->file("mesh/" + name), std::ios::binary) << bytes;
        ++n;
        nodes << "    <node name=\"" << name << "1\" position=\"" << 100 * n
              << " 0 0\" orientation=\"1 0 0 0\" scale=\"1\">\n      <entity name=\"e" << n << "\" mesh=\"" << name
              << "\" baked=\"0\" bakeId=\"" << n << "\"/>\n    </node>\n";
    }
    std::ofstream(SceneTestFolder::instance()->file("scene/damaged_room.xml"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tessel version=\"1\" type=\"Scene\">\n"
        << "  <sceneDesc reference=\"broken_room_desc.xml\" path=\"broken_room_desc.xml\"/>\n  <nodes>\n"
        << "    <node name=\"table.mesh1\" position=\"0 0 0\" orientation=\"1 0 0 0\" scale=\"1\">\n"
        << "      <entity name=\"e0\" mesh=\"table.mesh\" baked=\"0\" bakeId=\"0\"/>\n    </node>\n"
        << nodes.str() << "  </nodes>\n</tessel>\n";
    // Opening a scene: every damaged mesh is a stand-in that takes no part
    // in collisions (so none reaches the bake either); the table alone collides.
    ASSERT_TRUE(mag.openScene("damaged_room.xml"));
    const std::vector<Model> opened = models();
    ASSERT_EQ(opened.size(), damagedTables().size() + 1);
    for (const Model& m : opened)
        EXPECT_EQ(m.standIn, m.mesh != "table.mesh") << m.mesh;
    EXPECT_EQ(scene().physics().getObjectCount(), 1u);
    Vector3 lo, hi;
    ASSERT_TRUE(scene().getEntitiesBounds(lo, hi));
    EXPECT_EQ(hi, Vector3(60, 75, 40)); // the table alone
    // Dropping one from the library makes nothing.
    for (const auto& [name, bytes] : damagedTables())
        EXPECT_EQ(scene().addModelByName(name), -1) << name;
    scene().clearScene();
}

// The lines the scene logs while it lives.
class LogLines : public yake::logging::log_listener
{
public:
    void onLog(int, const std::string&, const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(text);
    }
    bool anyHolds(const std::string& a, const std::string& b)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return std::any_of(lines_.begin(), lines_.end(), [&](const std::string& l) {
            return l.find(a) != std::string::npos && l.find(b) != std::string::npos;
        });
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

TEST_F(SceneOgre, AMeshThatIsNoFileIsRefusedAtOnce)
{
    // In place of a mesh: a FIFO (an open would wait for a writer for good),
    // a device that never ends, a folder. Each is a stand-in with its reason
    // logged; the scene opens at once.
    namespace fs = std::filesystem;
    const std::string fifo = SceneTestFolder::instance()->file("mesh/fifo.mesh");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_symlink("/dev/zero", SceneTestFolder::instance()->file("mesh/device.mesh"));
    fs::create_directory(SceneTestFolder::instance()->file("mesh/folder.mesh"));
    const char* const names[] = {"fifo.mesh", "device.mesh", "folder.mesh"};
    std::ostringstream nodes;
    int n = 0;
    for (const char* name : names) {
        ++n;
        nodes << "    <node name=\"" << name << "1\" position=\"" << 100 * n
              << " 0 0\" orientation=\"1 0 0 0\" scale=\"1\">\n      <entity name=\"e" << n << "\" mesh=\"" << name
              << "\" baked=\"0\" bakeId=\"" << n << "\"/>\n    </node>\n";
    }
    std::ofstream(SceneTestFolder::instance()->file("scene/no_file_room.xml"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tessel version=\"1\" type=\"Scene\">\n"
        << "  <sceneDesc reference=\"broken_room_desc.xml\" path=\"broken_room_desc.xml\"/>\n  <nodes>\n"
        << "    <node name=\"table.mesh1\" position=\"0 0 0\" orientation=\"1 0 0 0\" scale=\"1\">\n"
        << "      <entity name=\"e0\" mesh=\"table.mesh\" baked=\"0\" bakeId=\"0\"/>\n    </node>\n"
        << nodes.str() << "  </nodes>\n</tessel>\n";
    auto lines = std::make_shared<LogLines>();
    yake::logging::logger::instance().addListener(lines);

    // A reader left waiting on the FIFO is set free after a minute, and
    // every moment after (a writer opens it and goes), so that a hang fails
    // the test instead of the run.
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false, freed = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> lock(mutex);
        std::chrono::milliseconds limit(60000);
        while (!finished.wait_for(lock, limit, [&] { return done; })) {
            freed = true;
            limit = std::chrono::milliseconds(100);
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0)
                ::close(fd);
        }
    });
    ASSERT_TRUE(mag.init3D(nullptr));
    const bool read = mag.openScene("no_file_room.xml");
    // Dropping one from the library makes nothing either.
    bool dropped = false;
    for (const char* name : names)
        dropped = scene().addModelByName(name) != -1 || dropped;
    {
        std::lock_guard<std::mutex> lock(mutex);
        done = true;
    }
    finished.notify_one();
    watchdog.join();
    yake::logging::logger::instance().removeListener(lines);
    EXPECT_FALSE(freed) << "the scene waited on the FIFO";
    EXPECT_FALSE(dropped);
    ASSERT_TRUE(read);
    const std::vector<Model> opened = models();
    ASSERT_EQ(opened.size(), 4u);
    for (const Model& m : opened)
        EXPECT_EQ(m.standIn, m.mesh != "table.mesh") << m.mesh;
    EXPECT_TRUE(lines->anyHolds("fifo.mesh", "is not a regular file"));
    EXPECT_TRUE(lines->anyHolds("device.mesh", "is not a regular file"));
    EXPECT_TRUE(lines->anyHolds("folder.mesh", "not found"));
    scene().clearScene();
    fs::remove(fifo);
    fs::remove(SceneTestFolder::instance()->file("mesh/device.mesh"));
    fs::remove(SceneTestFolder::instance()->file("mesh/folder.mesh"));
}

TEST_F(SceneOgre, AMeshCopiedInAfterStartIsFound)
{
    ASSERT_TRUE(mag.init3D(nullptr));
    EXPECT_EQ(scene().addModelByName("late.mesh"), -1);
    std::filesystem::copy_file(SceneTestFolder::instance()->file("mesh/chair.mesh"),
                               SceneTestFolder::instance()->file("mesh/late.mesh"));
    const int id = scene().addModelByName("late.mesh");
    EXPECT_GE(id, 0);
    ASSERT_NE(scene().getModelEntity(id), nullptr);
    EXPECT_EQ(scene().getModelEntity(id)->getBoundingBoxSize(), Vector3(44, 90, 44));
    std::filesystem::remove(SceneTestFolder::instance()->file("mesh/late.mesh"));
}

} // namespace

::testing::Environment* const sceneFolder = ::testing::AddGlobalTestEnvironment(new SceneTestFolder);

namespace {

// A material of two passes, each with one texture unit.
void twoPassMaterial(const std::string& name, const std::string& lastUnitTexture)
{
    Ogre::MaterialPtr m = Ogre::MaterialManager::getSingleton().create(name, Ogre::RGN_DEFAULT);
    Ogre::Technique* t = m->getTechnique(0);
    t->getPass(0)->createTextureUnitState("wood.png", 0);
    t->createPass()->createTextureUnitState(lastUnitTexture, 1);
}

} // namespace

TEST_F(SceneOgre, ABakedTwoPassMaterialKeepsItsLightMapOnTheLastPass)
{
    ASSERT_TRUE(mag.init3D(nullptr));
    yake::graphics::IEntity* table = scene().getModelEntity(scene().addModelByName("table.mesh"));
    ASSERT_NE(table, nullptr);
    // The baker's material: the light map is the last pass's last unit.
    twoPassMaterial("bake-twopass-0-Wood", "twopass_lm.jpg");
    table->setSubEntityMaterialName(0, "bake-twopass-0-Wood");
    EXPECT_EQ(table->getSubEntityLightMap(0).textureName, "twopass_lm.jpg");
    EXPECT_EQ(table->getSubEntityLightMap(0).texCoordSet, 1);
    // Any other material keeps reading pass 0.
    twoPassMaterial("plain-twopass", "other.jpg");
    table->setSubEntityMaterialName(0, "plain-twopass");
    EXPECT_EQ(table->getSubEntityLightMap(0).textureName, "wood.png");

    // Restored from a scene without its material script: the copy of the
    // sub-entity's two-pass material takes the light map on its last pass.
    yake::graphics::LightMapMaterial material;
    material.name = "bake-restored-0-x";
    table->setSubEntityLightMap(0, 1, "restored_lm.jpg", material);
    EXPECT_EQ(table->getSubEntityMaterialName(0), "bake-restored-0-x");
    EXPECT_EQ(table->getSubEntityLightMap(0).textureName, "restored_lm.jpg");
    Ogre::MaterialPtr restored = Ogre::MaterialManager::getSingleton().getByName("bake-restored-0-x");
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->getTechnique(0)->getPass(0)->getNumTextureUnitStates(), 1u);
}

namespace {

// A library scene of the given node lines (with its description) in the test folder.
void givenSceneFile(const std::string& name, const std::string& nodeLines)
{
    const std::string base = name.substr(0, name.rfind('.'));
    std::ofstream(SceneTestFolder::instance()->file("scene/" + name))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tessel version=\"1\" type=\"Scene\">\n"
        << "  <sceneDesc reference=\"" << base << "_desc.xml\" path=\"" << base << "_desc.xml\"/>\n  <nodes>\n"
        << nodeLines << "  </nodes>\n</tessel>\n";
    std::ofstream(SceneTestFolder::instance()->file("resourcexml/" + base + "_desc.xml"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tessel version=\"1\" type=\"SceneDesc\">\n"
        << "  <sceneInfo name=\"" << name << "\" path=\"" << name << "\"/>\n  <bakeEntities/>\n</tessel>\n";
}

std::string tableLine(const std::string& name, const std::string& position, const std::string& orientation,
                      const std::string& scale)
{
    return "    <node name=\"" + name + "\" position=\"" + position + "\" orientation=\"" + orientation
        + "\" scale=\"" + scale + "\">\n      <entity name=\"e\" mesh=\"table.mesh\" baked=\"0\" bakeId=\"0\"/>\n"
        + "    </node>\n";
}

// Copies of the table stacked 1 cm apart (the bounds of every one meeting
// those of 120 others on each side) or spread 2 m apart, up to the bound on models per scene, open
// with every model colliding and no pair kept between them; the one moved
// touches its neighbours. One model over the bound is refused whole.
TEST_F(SceneOgre, StackedAndSpreadScenesOpenWithoutPairsUpToTheBound)
{
    struct Case { const char* what; std::size_t models; float spacing; bool stacked; };
    const Case cases[] = {
        {"2,000 stacked 1 cm apart", 2000, 0.01f, true},
        {"2,000 spread 2 m apart", 2000, 2.0f, false},
        {"spread at the bound", Daz::kMaxModelsPerScene, 2.0f, false},
        {"spread one over the bound", Daz::kMaxModelsPerScene + 1, 2.0f, false},
    };
    ASSERT_TRUE(mag.init3D(nullptr));
    physics_test::ScopedLog log;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneTestFolder::instance()->boxes.clear();
        std::string lines;
        const float step = c.spacing * I3DSceneDraw::kUnitsPerMetre;
        for (std::size_t i = 0; i < c.models; ++i) {
            const float x = c.stacked ? 0 : step * static_cast<float>(i % 150);
            const float y = c.stacked ? step * static_cast<float>(i) : 0;
            const float z = c.stacked ? 0 : step * static_cast<float>(i / 150);
            lines += tableLine("table.mesh", Tessel::XmlText::fromFloat(x) + " " + Tessel::XmlText::fromFloat(y) + " "
                                   + Tessel::XmlText::fromFloat(z), "1 0 0 0", "1");
        }
        givenSceneFile("many.xml", lines);
        if (c.models > Daz::kMaxModelsPerScene) {
            EXPECT_FALSE(mag.openScene("many.xml"));
            EXPECT_EQ(SceneTestFolder::instance()->boxes, std::vector<std::string>{"提示: 场景文件读取失败：many.xml"});
            EXPECT_TRUE(log->has("the scene holds 20001 models, more than 20000"));
            EXPECT_TRUE(mag.getAllSceneNodes().empty());
            EXPECT_EQ(scene().physics().getObjectCount(), 0u);
            continue;
        }
        ASSERT_TRUE(mag.openScene("many.xml"));
        const std::vector<yake::graphics::ISceneNode*> nodes = mag.getAllSceneNodes();
        ASSERT_EQ(nodes.size(), c.models);
        IPhysicsEngineMag& physics = scene().physics();
        EXPECT_EQ(physics.getObjectCount(), c.models);
        physics.collide();
        EXPECT_EQ(physics.getCollisionWorld().getPairCount(), 0);
        EXPECT_TRUE(physics.getContacts().empty());

        // One in the middle, moved 5 cm sideways.
        yake::graphics::ISceneNode* moved = scene().getModelNode(
            scene().getModelId(scene().registeredEntities()[c.models / 2]));
        ASSERT_NE(moved, nullptr);
        moved->setPosition(moved->getPosition() + Vector3(3.125f, 0, 0));
        scene().afterModelMoved(moved);
        EXPECT_EQ(scene().lastContactCount() > 0, c.stacked);
        for (const CollisionContact& contact : scene().lastContacts())
            EXPECT_TRUE(contact.entityNameA == moved->getName() || contact.entityNameB == moved->getName());
        EXPECT_LE(physics.getCollisionWorld().getPairCount(), c.stacked ? 240 : 0);
    }
}

// A node whose scale, position or orientation cannot be placed is not
// placed (no model, no collision object), says why in the log, and is kept:
// saved, the scene still holds it unchanged. The rest of the scene opens.
TEST_F(SceneOgre, RefusedNodesAreKeptAndSavedBackUnchanged)
{
    const std::vector<std::pair<std::string, std::string>> refused = {
        {tableLine("negative", "0 0 0", "1 0 0 0", "-5"), "node negative not placed: scale -5"},
        {tableLine("flat", "0 0 0", "1 0 0 0", "0"), "node flat not placed: scale 0"},
        {tableLine("nanScale", "0 0 0", "1 0 0 0", "nan"), "node nanScale not placed: scale nan"},
        {tableLine("far", "0 0 1000001", "1 0 0 0", "1"), "node far not placed: position coordinate 1000001"},
        {tableLine("nowhere", "inf 0 0", "1 0 0 0", "1"), "node nowhere not placed: position coordinate inf"},
        {tableLine("zeroTurn", "0 0 0", "0 0 0 0", "1"), "node zeroTurn not placed: orientation is no rotation"},
    };
    std::string lines = tableLine("table.mesh", "10 0 0", "1 0 0 0", "2");
    for (const auto& r : refused)
        lines += r.first;
    givenSceneFile("hostile.xml", lines);
    const std::string path = SceneTestFolder::instance()->file("scene/hostile.xml");
    Tessel::SerializeScene original(path);
    ASSERT_TRUE(original.parse());
    std::vector<Tessel::SceneNodeInfo> originalNodes;
    ASSERT_TRUE(original.getSceneNodes(originalNodes));

    ASSERT_TRUE(mag.init3D(nullptr));
    physics_test::ScopedLog log;
    ASSERT_TRUE(mag.openScene("hostile.xml"));
    for (const auto& r : refused)
        EXPECT_TRUE(log->has(r.second)) << r.second;
    ASSERT_EQ(mag.getAllSceneNodes().size(), 1u);
    EXPECT_EQ(scene().physics().getObjectCount(), 1u);
    Vector3 lo, hi;
    ASSERT_TRUE(scene().getEntitiesBounds(lo, hi));
    EXPECT_EQ(lo, Vector3(-110, 0, -80)); // the table alone
    EXPECT_EQ(hi, Vector3(130, 150, 80));

    ASSERT_TRUE(mag.saveScene({}, "", ""));
    Tessel::SerializeScene saved(path);
    ASSERT_TRUE(saved.parse());
    std::vector<Tessel::SceneNodeInfo> savedNodes;
    ASSERT_TRUE(saved.getSceneNodes(savedNodes));
    ASSERT_EQ(savedNodes.size(), originalNodes.size());
    for (std::size_t i = 1; i < originalNodes.size(); ++i) {
        SCOPED_TRACE(originalNodes[i].name);
        const Tessel::SceneNodeInfo& a = originalNodes[i];
        const Tessel::SceneNodeInfo& b = savedNodes[i];
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.entities, a.entities);
        // Bit for bit, not-a-number included.
        EXPECT_EQ(std::memcmp(&a.position, &b.position, sizeof a.position), 0);
        EXPECT_EQ(std::memcmp(&a.orientation, &b.orientation, sizeof a.orientation), 0);
        EXPECT_EQ(std::memcmp(&a.scale, &b.scale, sizeof a.scale), 0);
    }
    // Opened again: the same model placed, the same nodes kept.
    ASSERT_TRUE(mag.openScene("hostile.xml"));
    EXPECT_EQ(mag.getAllSceneNodes().size(), 1u);
    EXPECT_EQ(scene().unplacedNodes().size(), refused.size());
}

} // namespace
