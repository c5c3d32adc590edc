// The scene port stores what the running scene holds and rebuilds it through
// the callbacks: nodes, entities, scale, bake ids and light maps survive a save
// and an open; every failure is a false result that creates and overwrites
// nothing.
#include "sceneio/SceneLimits.h"
#include "sceneio/Stagewell.h"

#include "tests/support/TempFolder.h"
#include "tests/sceneio/FakeSceneCallbacks.h"

#include "platform/tessel/SerializeMeshDesc.h"
#include "platform/tessel/SerializeScene.h"
#include "platform/tessel/SerializeSceneDesc.h"
#include "platform/tessel/XmlText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <limits>

using yake::math::Quaternion;
using yake::math::Vector3;
using Props = std::map<std::string, std::string>;

namespace {

// Members are destroyed in reverse order. The port goes first and deletes its parse and save
// objects while the World they count into still exists.
class StagewellTest : public ::testing::Test
{
protected:
    // A port with all three callbacks installed.
    void install()
    {
        // The port takes these two and deletes them. The name service is only lent by the fixture.
        port->addParseSceneUtil(new fake::ParseUtil(world));
        port->addSaveSceneUtil(new fake::SaveUtil(world));
        port->addNameServiceUtil(&names);
    }

    // Empty names pass through as empty strings; the others become paths in the temp folder. With
    // useGiven true the given properties are written.
    bool save(const std::string& scene = "s.xml", const std::string& desc = "s_desc.xml",
              const Props& props = {}, bool useGiven = true)
    {
        std::string s = scene.empty() ? scene : tmp.file(scene);
        std::string d = desc.empty() ? desc : tmp.file(desc);
        return port->saveScene(useGiven, props, s, d);
    }

    bool parse(const std::string& scene = "s.xml") { return port->parseScene(tmp.file(scene)); }

    // Reads the scene file back through the document class, bypassing the port.
    std::vector<Tessel::SceneNodeInfo> storedNodes(const std::string& scene = "s.xml")
    {
        Tessel::SerializeScene doc(tmp.file(scene));
        std::vector<Tessel::SceneNodeInfo> nodes;
        EXPECT_TRUE(doc.parse());
        EXPECT_TRUE(doc.getSceneNodes(nodes));
        return nodes;
    }

    // The list comes back empty when the description holds no records.
    std::vector<Tessel::BakeEntityDesc> storedBakeEntities(const std::string& desc = "s_desc.xml")
    {
        Tessel::SerializeSceneDesc doc(tmp.file(desc));
        std::vector<Tessel::BakeEntityDesc> list;
        EXPECT_TRUE(doc.parse());
        doc.getBakeEntitys(list);
        return list;
    }

    // A scene pair written straight through the documents, for reading tests.
    void givenStoredScene(const std::vector<Tessel::SceneNodeInfo>& nodes,
                          const std::vector<Tessel::BakeEntityDesc>& baked)
    {
        Tessel::SerializeSceneDesc desc(tmp.file("s_desc.xml"));
        for (const auto& b : baked)
            desc.addBakeEntity(b);
        ASSERT_TRUE(desc.save());
        Tessel::SerializeScene scene(tmp.file("s.xml"));
        scene.setSceneDescInfo("s_desc.xml", tmp.file("s_desc.xml"));
        for (const auto& n : nodes)
            scene.setSceneNode(n);
        ASSERT_TRUE(scene.save());
    }

    TempFolder tmp;
    fake::World world;
    fake::NameService names{world};
    std::unique_ptr<Daz::Stagewell> port = std::make_unique<Daz::Stagewell>();
};

Tessel::SceneNodeInfo nodeRecord(const std::string& name, std::vector<Tessel::SceneNodeInfo::EntityInfo> entities)
{
    Tessel::SceneNodeInfo n;
    n.name = name;
    n.entities = std::move(entities);
    return n;
}

// Both light-map texture fields carry the same name.
Tessel::BakeEntityDesc::MaterialDesc lightMapRecord(const std::string& name, const std::string& lightMap, int set)
{
    Tessel::BakeEntityDesc::MaterialDesc m;
    m.name = name;
    m.materialFile = "chair.material";
    m.textureNames = {"wood.jpg"};
    m.lightMapTexture = lightMap;
    m.lightMapTexture2 = lightMap;
    m.lightMapTexCoordSet = set;
    return m;
}

} // namespace

TEST_F(StagewellTest, SaveThenParseRebuildsNodesAndEntitiesInOrder)
{
    install();
    // The table's z of 1e-7 checks that a tiny coordinate comes back exactly, since positions are
    // compared with equality.
    fake::SceneNode* chair = world.givenNode("chair", {1.5f, 0.1f, -3.3f}, {0.7071068f, 0, 0.7071068f, 0});
    world.givenEntity(chair, "c1", "chair.mesh", false);
    world.givenEntity(chair, "c2", "cushion.mesh", false);
    fake::SceneNode* table = world.givenNode("table", {-2.0f, 0, 1e-7f});
    world.givenEntity(table, "t1", "table.mesh", false);

    ASSERT_TRUE(save());
    ASSERT_TRUE(parse());

    // Each node is created before its entities, and each entity is attached right after it is
    // made. Entity names count on across nodes, so the table's entity is e2.
    EXPECT_EQ(world.calls, (std::vector<std::string>{
                               "node chair", "entity chair.mesh", "attach chair e0", "entity cushion.mesh",
                               "attach chair e1", "node table", "entity table.mesh", "attach table e2"}));
    ASSERT_EQ(world.created.size(), 2u);
    EXPECT_EQ(world.created[0]->position, chair->position);
    EXPECT_EQ(world.created[0]->orientation, chair->orientation);
    EXPECT_EQ(world.created[1]->position, table->position);
    ASSERT_EQ(world.created[0]->entities.size(), 2u);
    EXPECT_EQ(world.created[0]->entities[1]->getMeshName(), "cushion.mesh");
    // No house was given, so none is built.
    EXPECT_TRUE(world.housesBuilt.empty());
}

TEST_F(StagewellTest, ScaleIsStoredUniformFromXAndMillimetreScaleAsOne)
{
    install();
    struct Case { const char* node; Vector3 saved; float back; };
    // Only x is stored as a uniform scale, so (2, 5, 7) comes back as 2. A scale of 0.001, or
    // within 1e-7 of it, reads back as 1, while 0.0012 stays 0.0012.
    const Case cases[] = {
        {"milli", {0.001f, 0.001f, 0.001f}, 1.0f},
        {"milliNear", {0.001f + 1e-7f, 3, 3}, 1.0f},
        {"justOff", {0.0012f, 0.0012f, 0.0012f}, 0.0012f},
        {"two", {2, 5, 7}, 2.0f},
        {"one", {1, 1, 1}, 1.0f},
    };
    for (const auto& c : cases)
        world.givenNode(c.node, {}, {}, c.saved);
    ASSERT_TRUE(save());
    ASSERT_TRUE(parse());
    for (const auto& c : cases) {
        const fake::SceneNode* n = world.createdNode(c.node);
        ASSERT_NE(n, nullptr) << c.node;
        EXPECT_EQ(n->scale, Vector3(c.back)) << c.node;
    }
}

TEST_F(StagewellTest, BakeIdsRunOverAllEntitiesAndOnlyBakedOnesAreDescribed)
{
    install();
    fake::SceneNode* a = world.givenNode("a");
    world.givenEntity(a, "a1", "chair_bake.mesh", true);
    world.givenEntity(a, "a2", "lamp.mesh", false);
    fake::SceneNode* b = world.givenNode("b");
    world.givenEntity(b, "b1", "sofa.mesh", false);
    world.givenEntity(b, "b2", "sofa_bake.mesh", true);
    ASSERT_TRUE(save());

    const auto nodes = storedNodes();
    ASSERT_EQ(nodes.size(), 2u);
    std::vector<int> ids;
    for (const auto& n : nodes)
        for (const auto& e : n.entities)
            ids.push_back(e.bakeId);
    // Bake ids number every entity in node order, baked or not: a1 is 0, a2 is 1, b1 is 2, b2 is
    // 3.
    EXPECT_EQ(ids, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(nodes[1].entities[1].entityName, "b2");
    EXPECT_TRUE(nodes[1].entities[1].baked);

    const auto baked = storedBakeEntities();
    // Only the two baked entities get descriptions. They carry their own ids, 0 and 3, so the
    // description's ids skip over the plain entities.
    ASSERT_EQ(baked.size(), 2u);
    EXPECT_EQ(baked[0].id, 0);
    EXPECT_EQ(baked[0].entityName, "a1");
    EXPECT_EQ(baked[0].bakedMeshName, "chair_bake.mesh");
    // The source mesh comes from the name service's _bake rule.
    EXPECT_EQ(baked[0].sourceMeshName, "chair.mesh");
    EXPECT_EQ(baked[1].id, 3);
    EXPECT_EQ(baked[1].sourceMeshName, "sofa.mesh");
    EXPECT_TRUE(baked[1].materials.empty()); // sofa has no description
}

TEST_F(StagewellTest, LightMapsOfBakedEntitySurviveSaveAndParse)
{
    install();
    Tessel::SerializeMeshDesc meshDesc(tmp.file("chair_desc.xml"));
    // Three described materials, each with a material file and a list of texture pairs. glass has
    // none.
    meshDesc.setMeshInfo("chair", "chair.mesh",
                         {{"wood", "chair.material", {{"wood.jpg", "wood.jpg"}}},
                          {"metal", "chair.material", {{"metal.jpg", "metal.jpg"}, {"rust.jpg", "x"}}},
                          {"glass", "chair.material", {}}});
    ASSERT_TRUE(meshDesc.save());
    world.meshDescs["chair.mesh"] = tmp.file("chair_desc.xml");

    // The sub-entity material names follow the form BakedMaterialName reads: index 0 is wood,
    // index 1 is metal. Each carries a light-map texture and a coordinate set.
    fake::SubEntity wood{"Lm-chair-0-wood", {"chair_0.jpg", 1}};
    fake::SubEntity metal{"Lm-chair-1-metal", {"chair_1.jpg", 2}};
    world.givenEntity(world.givenNode("n"), "chair", "chair_bake.mesh", true, {wood, metal});
    ASSERT_TRUE(save());

    const auto baked = storedBakeEntities();
    ASSERT_EQ(baked.size(), 1u);
    // One material record per described material, three here, although only two sub-entities
    // exist.
    ASSERT_EQ(baked[0].materials.size(), 3u);
    const auto& m0 = baked[0].materials[0];
    EXPECT_EQ(m0.name, "Lm-chair-0-wood");
    EXPECT_EQ(m0.materialFile, "chair.material");
    EXPECT_EQ(m0.textureNames, (std::vector<std::string>{"wood.jpg"}));
    EXPECT_EQ(m0.lightMapTexture, "chair_0.jpg");
    EXPECT_EQ(m0.lightMapTexture2, "chair_0.jpg");
    EXPECT_EQ(m0.lightMapTexCoordSet, 1);
    // Only the first name of each texture pair is stored.
    EXPECT_EQ(baked[0].materials[1].textureNames, (std::vector<std::string>{"metal.jpg", "rust.jpg"}));
    // No sub-entity was baked from glass: the last one walked names the record, without light map.
    EXPECT_EQ(baked[0].materials[2].name, "Lm-chair-1-metal");
    EXPECT_EQ(baked[0].materials[2].lightMapTexture, "");

    // The created entity gets two sub-entities with the stored names, so parsing can bind light
    // maps to them.
    world.meshLayout["chair_bake.mesh"] = {{"Lm-chair-0-wood", {}}, {"Lm-chair-1-metal", {}}};
    ASSERT_TRUE(parse());
    ASSERT_EQ(world.createdEntities.size(), 1u);
    const auto& subs = world.createdEntities[0]->subs;
    EXPECT_TRUE(subs[0].bound);
    EXPECT_EQ(subs[0].boundTexture, "chair_0.jpg");
    // The index comes from the name: Lm-chair-0-wood binds sub-entity 0 with chair_0.jpg and set
    // 1.
    EXPECT_EQ(subs[0].boundSet, 1);
    EXPECT_EQ(subs[0].boundMaterial.name, "Lm-chair-0-wood");
    EXPECT_EQ(subs[0].boundMaterial.materialFile, "chair.material");
    EXPECT_EQ(subs[1].boundTexture, "chair_1.jpg");
    EXPECT_EQ(subs[1].boundSet, 2);
}

TEST_F(StagewellTest, LightMapGoesToSubEntityNamedByThirdField)
{
    install();
    Tessel::BakeEntityDesc rec;
    rec.id = 5;
    // The third fields are: 1 for sub 1; x for sub 0, since a non-number reads as 0; 2 with an
    // empty light map; 9, beyond the three subs; and 1 again in a later material.
    rec.materials = {lightMapRecord("a-b-1-m", "one.jpg", 2), lightMapRecord("a-b-x-m", "zero.jpg", 1),
                     lightMapRecord("a-b-2-m", "", 1), lightMapRecord("a-b-9-m", "nine.jpg", 1),
                     lightMapRecord("a-b-1-n", "second.jpg", 1)};
    Tessel::BakeEntityDesc later = rec; // a second record of the same id is not read
    later.materials = {lightMapRecord("a-b-2-m", "late.jpg", 1)};
    givenStoredScene({nodeRecord("n", {{"lit", "m.mesh", true, 5},
                                       {"noRecord", "m.mesh", true, 77},
                                       {"plain", "m.mesh", false, 5}})},
                     {rec, later});
    world.meshLayout["m.mesh"] = {{"s0", {}}, {"s1", {}}, {"s2", {}}};
    ASSERT_TRUE(parse());

    ASSERT_EQ(world.createdEntities.size(), 3u);
    struct Expect { bool bound; const char* texture; int set; };
    // Sub 0 gets zero.jpg from the x record. Sub 1 keeps one.jpg from the first record naming it,
    // not second.jpg. Sub 2 stays unbound, because its record has no light map and the later
    // record of id 5 is not read.
    const Expect lit[] = {{true, "zero.jpg", 1}, {true, "one.jpg", 2}, {false, "", -1}};
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& s = world.createdEntities[0]->subs[i];
        EXPECT_EQ(s.bound, lit[i].bound) << i;
        EXPECT_EQ(s.boundTexture, lit[i].texture) << i;
        EXPECT_EQ(s.boundSet, lit[i].set) << i;
    }
    // Missing record or not baked: created and attached, no light map.
    for (std::size_t e = 1; e < 3; ++e)
        for (const auto& s : world.createdEntities[e]->subs)
            EXPECT_FALSE(s.bound) << e;
    // The unlit entities are still attached: three to the one node.
    EXPECT_EQ(world.created[0]->entities.size(), 3u);
}

TEST_F(StagewellTest, RefusedNodeOrEntityIsSkipped)
{
    install();
    givenStoredScene({nodeRecord("gone", {{"x", "a.mesh", false, 0}}),
                      nodeRecord("kept", {{"y", "refused.mesh", false, 1}, {"z", "b.mesh", false, 2}})},
                     {});
    // "gone" is refused as a node, and its entity is never asked for.
    world.refusedNodes = {"gone"};
    world.refusedMeshes = {"refused.mesh"};
    ASSERT_TRUE(parse());
    // The refused mesh is asked for but not attached. The next entity is still named e0 because
    // the refusal created none.
    EXPECT_EQ(world.calls, (std::vector<std::string>{"node gone", "node kept", "entity refused.mesh",
                                                     "entity b.mesh", "attach kept e0"}));
}

TEST_F(StagewellTest, HouseIsStoredAndBuiltLast)
{
    install();
    world.givenNode("n");
    world.hasHouse = true;
    world.house.planName = "我的家";
    world.house.planFile = "我的家";
    world.house.addSubMeshData().name = "house/wall/0/side0";
    ASSERT_TRUE(save());
    ASSERT_TRUE(parse());
    ASSERT_EQ(world.housesBuilt.size(), 1u);
    // The stored house equals the given one field by field, non-ASCII names included.
    EXPECT_EQ(world.housesBuilt[0], world.house);
    // The house is built after every node.
    EXPECT_EQ(world.calls.back(), "house");

    world.hasHouse = false;
    world.housesBuilt.clear();
    ASSERT_TRUE(save());
    Tessel::SerializeScene doc(tmp.file("s.xml"));
    Tessel::HouseSceneInfo h;
    ASSERT_TRUE(doc.parse());
    // Without a house, the scene file has no house record and parsing builds none.
    EXPECT_FALSE(doc.getHouseSceneInfo(h));
    ASSERT_TRUE(parse());
    EXPECT_TRUE(world.housesBuilt.empty());
}

TEST_F(StagewellTest, UseGivenFlagChoosesBetweenGivenAndStoredProperties)
{
    install();
    ASSERT_TRUE(save("s.xml", "s_desc.xml", {{"caption", "A"}, {"objectType", "11001"}}));
    // With useGiven false, the caption B is not written and the properties already in s_desc.xml
    // stay.
    ASSERT_TRUE(save("s.xml", "s_desc.xml", {{"caption", "B"}}, false));
    Props p;
    // getSceneProperties reports the current scene's properties: caption A and the object type.
    ASSERT_TRUE(port->getSceneProperties(p));
    EXPECT_EQ(p, (Props{{"caption", "A"}, {"objectType", "11001"}}));

    ASSERT_TRUE(save("s.xml", "s_desc.xml", {{"caption", "C"}}, true));
    Tessel::SerializeSceneDesc doc(tmp.file("s_desc.xml"));
    ASSERT_TRUE(doc.parse());
    ASSERT_TRUE(doc.getProperties(p));
    // With useGiven true, the given set replaces the stored one whole, so objectType is gone.
    EXPECT_EQ(p, (Props{{"caption", "C"}}));
}

TEST_F(StagewellTest, EmptyPathsWriteWhereTheCurrentSceneCameFrom)
{
    install();
    ASSERT_TRUE(save("a.xml", "a_desc.xml"));
    ASSERT_TRUE(save("b.xml", "b_desc.xml"));
    world.givenNode("added");
    std::string scene, desc;
    // Empty strings ask for the current scene's paths and are filled in with them. b, saved last,
    // is the current scene.
    ASSERT_TRUE(port->saveScene(true, {}, scene, desc));
    EXPECT_EQ(scene, tmp.file("b.xml"));
    EXPECT_EQ(desc, tmp.file("b_desc.xml"));
    EXPECT_EQ(storedNodes("b.xml").size(), 1u);
    // a was saved before the node was added and is left untouched.
    EXPECT_EQ(storedNodes("a.xml").size(), 0u);

    // Opening a makes it current again.
    ASSERT_TRUE(parse("a.xml"));
    scene.clear();
    desc.clear();
    ASSERT_TRUE(port->saveScene(true, {}, scene, desc));
    EXPECT_EQ(scene, tmp.file("a.xml"));
    EXPECT_EQ(storedNodes("a.xml").size(), 1u);
    Tessel::SerializeSceneDesc d(tmp.file("a_desc.xml"));
    std::string name, path;
    ASSERT_TRUE(d.parse());
    ASSERT_TRUE(d.getSceneInfo(name, path));
    // The documents name each other by file name, so a library folder can move.
    EXPECT_EQ(path, "a.xml");
    Tessel::SerializeScene s(tmp.file("a.xml"));
    std::string reference, descPath;
    ASSERT_TRUE(s.parse());
    ASSERT_TRUE(s.getSceneDescInfo(reference, descPath));
    EXPECT_EQ(reference, "a_desc.xml");
    EXPECT_EQ(descPath, "a_desc.xml");
}

TEST_F(StagewellTest, MissingOrSharedPathsFailWithoutWriting)
{
    install();
    std::string scene, desc;
    // With no scene current, empty paths fail.
    EXPECT_FALSE(port->saveScene(true, {}, scene, desc));
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
    EXPECT_FALSE(save("s.xml", ""));
    // A description path that is empty or equal to the scene path fails too, and the folder stays
    // empty.
    EXPECT_FALSE(save("s.xml", "s.xml"));
    EXPECT_TRUE(std::filesystem::is_empty(tmp.path()));
}

TEST_F(StagewellTest, ParseFailuresCreateNothingAndLeaveNoSceneCurrent)
{
    struct Case { const char* what; std::string scene; std::string desc; };
    const std::string sceneNoDesc = R"(<tessel version="1" type="Scene"><nodes/></tessel>)";
    const std::string sceneWithDesc = R"(<tessel version="1" type="Scene"><sceneDesc reference="d" path="DESC"/>)";
    const std::string goodDesc = R"(<tessel version="1" type="SceneDesc"/>)";
    const Case cases[] = {
        {"missing scene", "", ""},
        {"corrupt scene", "<tessel version=\"1\" type=\"Scene\"><nodes>", ""},
        {"wrong type", goodDesc, ""},
        {"no description reference", sceneNoDesc, ""},
        {"description corrupt", sceneWithDesc + "<nodes/></tessel>", "<tessel"},
        {"no node list", sceneWithDesc + "</tessel>", goodDesc},
    };
    install();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a saved, current prev scene, so a failure must also stop that
        // scene from being current.
        ASSERT_TRUE(save("prev.xml", "prev_desc.xml"));
        std::filesystem::remove(tmp.file("bad.xml"));
        std::filesystem::remove(tmp.file("bad_desc.xml"));
        std::string scene = c.scene;
        // "DESC" in the text is replaced by the full path of bad_desc.xml.
        const auto at = scene.find("DESC");
        if (at != std::string::npos)
            scene.replace(at, 4, tmp.file("bad_desc.xml"));
        // An empty text means the file is left absent.
        if (!scene.empty())
            writeWholeFile(tmp.file("bad.xml"), scene);
        if (!c.desc.empty())
            writeWholeFile(tmp.file("bad_desc.xml"), c.desc);

        EXPECT_FALSE(parse("bad.xml"));
        // Nothing was created, attached or built.
        EXPECT_TRUE(world.calls.empty());
        Props p;
        EXPECT_FALSE(port->getSceneProperties(p));
        std::string s, d;
        // With no scene current, the empty paths have nothing to be filled from, and the save
        // fails.
        EXPECT_FALSE(port->saveScene(true, {}, s, d));
        // Whatever bad.xml held before the failed open, it still holds.
        EXPECT_EQ(readWholeFile(tmp.file("bad.xml")), scene);
    }
}

TEST_F(StagewellTest, MissingDescriptionOpensSceneWithoutProperties)
{
    install();
    givenStoredScene({nodeRecord("n", {{"x", "a.mesh", true, 0}})}, {});
    // The scene still names its description, but that file is gone.
    std::filesystem::remove(tmp.file("s_desc.xml"));
    ASSERT_TRUE(parse());
    EXPECT_EQ(world.created.size(), 1u);
    Props p{{"stale", "1"}};
    // The call succeeds and empties p, so the stale entry is gone.
    ASSERT_TRUE(port->getSceneProperties(p));
    EXPECT_TRUE(p.empty());
}

TEST_F(StagewellTest, SaveFailureKeepsFilesAndCurrentScene)
{
    install();
    world.givenNode("first");
    ASSERT_TRUE(save());
    world.givenNode("second");

    // An unreadable description is neither read nor written over.
    writeWholeFile(tmp.file("bad_desc.xml"), "<tessel");
    // The target description cannot be read, so the save writes neither file.
    EXPECT_FALSE(save("other.xml", "bad_desc.xml"));
    EXPECT_FALSE(std::filesystem::exists(tmp.file("other.xml")));
    EXPECT_EQ(readWholeFile(tmp.file("bad_desc.xml")), "<tessel");

    // A folder that does not exist cannot be written.
    EXPECT_FALSE(save("nowhere/x.xml", "nowhere/x_desc.xml"));
    const std::string sceneBefore = readWholeFile(tmp.file("s.xml"));
    std::filesystem::create_directory(tmp.file("nowhere2"));
    // The scene's folder exists but the description's does not. The scene file is still not
    // written, so the save never stops halfway.
    EXPECT_FALSE(save("nowhere2/x.xml", "nowhere3/x_desc.xml"));
    EXPECT_FALSE(std::filesystem::exists(tmp.file("nowhere2/x.xml")));
    // The earlier scene file is unchanged.
    EXPECT_EQ(readWholeFile(tmp.file("s.xml")), sceneBefore);

    // The scene saved last is still current.
    std::string scene, desc;
    ASSERT_TRUE(port->saveScene(true, {}, scene, desc));
    EXPECT_EQ(scene, tmp.file("s.xml"));
    // s.xml is still current, and the next save writes both nodes.
    EXPECT_EQ(storedNodes().size(), 2u);
}

TEST_F(StagewellTest, WithoutCallbacksNothingIsCreatedOrStored)
{
    fake::SceneNode* n = world.givenNode("n");
    world.givenEntity(n, "e", "m_bake.mesh", true);
    world.hasHouse = true;
    // Without a save callback there is nothing to store, no nodes and no house, though the world
    // holds both. The save still succeeds.
    ASSERT_TRUE(save());
    EXPECT_TRUE(storedNodes().empty());
    Tessel::SerializeScene doc(tmp.file("s.xml"));
    Tessel::HouseSceneInfo h;
    ASSERT_TRUE(doc.parse());
    EXPECT_FALSE(doc.getHouseSceneInfo(h));

    // A stored scene with a house opens, creating nothing.
    install();
    // Saving with callbacks now stores the node and the house.
    ASSERT_TRUE(save());
    auto bare = std::make_unique<Daz::Stagewell>();
    // A port without callbacks opens the scene but calls nothing, and its name operations give
    // empty strings.
    EXPECT_TRUE(bare->parseScene(tmp.file("s.xml")));
    EXPECT_TRUE(world.calls.empty());
    EXPECT_EQ(bare->getBakedMeshFromMesh("chair.mesh"), "");
    EXPECT_EQ(bare->getMeshFromBakedMesh("chair_bake.mesh"), "");
    EXPECT_EQ(bare->getMeshDesc("chair.mesh"), "");
}

TEST_F(StagewellTest, BakedEntityWithoutNameServiceHasNoSourceOrMaterials)
{
    // Only the save callback is installed, with no name service.
    port->addSaveSceneUtil(new fake::SaveUtil(world));
    world.givenEntity(world.givenNode("n"), "e", "chair_bake.mesh", true, {{"L-e-0-wood", {"lm.jpg", 1}}});
    world.meshDescs["chair.mesh"] = tmp.file("chair_desc.xml");
    ASSERT_TRUE(save());
    const auto baked = storedBakeEntities();
    ASSERT_EQ(baked.size(), 1u);
    EXPECT_EQ(baked[0].sourceMeshName, "");
    // Without a name service there is no source mesh, so no materials are stored even though a
    // description is listed.
    EXPECT_TRUE(baked[0].materials.empty());
}

TEST_F(StagewellTest, NameOperationsForwardToNameService)
{
    install();
    world.meshDescs["chair.mesh"] = "chair_desc.xml";
    EXPECT_EQ(port->getBakedMeshFromMesh("chair.mesh"), "chair_bake.mesh");
    EXPECT_EQ(port->getMeshFromBakedMesh("chair_bake.mesh"), "chair.mesh");
    EXPECT_EQ(port->getMeshDesc("chair.mesh"), "chair_desc.xml");
    // get2DFileDesc gives the same description here as getMeshDesc.
    EXPECT_EQ(port->get2DFileDesc("chair.mesh"), "chair_desc.xml");
    EXPECT_EQ(port->getMeshDesc("other.mesh"), "");
}

TEST_F(StagewellTest, PortOwnsParseAndSaveCallbacksButNotNameService)
{
    // The port registers itself as the singleton when it is constructed.
    EXPECT_EQ(Daz::Stagewell::getSingletonPtr(), port.get());
    EXPECT_EQ(Daz::Singleton<Daz::Stagewell>::mSingleton, port.get());
    install();
    auto* parseUtil = new fake::ParseUtil(world);
    port->addParseSceneUtil(parseUtil); // replaces and deletes the first
    port->addParseSceneUtil(parseUtil); // the same object again stays
    EXPECT_EQ(world.parseUtilsDeleted, 1);
    // Destroying the port deletes the current parse object and the save object and clears the
    // singleton.
    port.reset();
    EXPECT_EQ(world.parseUtilsDeleted, 2);
    EXPECT_EQ(world.saveUtilsDeleted, 1);
    EXPECT_EQ(Daz::Stagewell::getSingletonPtr(), nullptr);
    EXPECT_EQ(names.getMeshDesc("x"), ""); // still alive
}

namespace {

// Every field of a node record as text: NaN compares equal to NaN there.
std::string recordText(const Tessel::SceneNodeInfo& n)
{
    std::string out = n.name;
    // Each float goes through XmlText::fromFloat, in the order position, orientation w x y z,
    // scale.
    for (float v : {n.position.x, n.position.y, n.position.z, n.orientation.w, n.orientation.x, n.orientation.y,
                    n.orientation.z, n.scale})
        out += " " + Tessel::XmlText::fromFloat(v);
    for (const auto& e : n.entities)
        out += " [" + e.entityName + " " + e.meshName + " " + (e.baked ? "1 " : "0 ") + std::to_string(e.bakeId) + "]";
    return out;
}

// A scene beyond the bounds on models per scene or entities per node is
// refused whole before anything is made, and says why; at the bounds it opens.
TEST_F(StagewellTest, ScenesBeyondTheBoundsAreRefusedWholeAndAtThemOpen)
{
    struct Case { const char* what; std::size_t nodes; std::size_t entitiesOfFirst; const char* error; };
    const Case cases[] = {
        {"models at the bound", Daz::kMaxModelsPerScene, 1, ""},
        {"one model over", Daz::kMaxModelsPerScene + 1, 1, "the scene holds 20001 models, more than 20000"},
        {"entities at the bound", 2, Daz::kMaxEntitiesPerNode, ""},
        {"one entity over", 2, Daz::kMaxEntitiesPerNode + 1, "node n0 carries 17 entities, more than 16"},
    };
    install();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<Tessel::SceneNodeInfo> nodes;
        for (std::size_t i = 0; i < c.nodes; ++i) {
            nodes.push_back(nodeRecord("n" + std::to_string(i), {}));
            // Nodes sit on a grid 100 wide and 200 apart. Node 250, for example, is at x 10000 and
            // z 400, well inside the position bound.
            nodes.back().position.x = 200.0f * static_cast<float>(i % 100);
            nodes.back().position.z = 200.0f * static_cast<float>(i / 100);
            // Only the first node carries the count under test; every other node carries one
            // entity.
            for (std::size_t e = 0; e < (i == 0 ? c.entitiesOfFirst : 1); ++e)
                nodes.back().entities.push_back({"e" + std::to_string(e), "table.mesh", false, 0});
        }
        givenStoredScene(nodes, {});
        // created and calls are cleared so that each case is counted on its own.
        world.created.clear();
        world.calls.clear();
        // A non-empty expected error marks a case that must be refused.
        const bool refused = *c.error != '\0';
        EXPECT_EQ(parse(), !refused);
        // At the bound the last error is empty.
        EXPECT_EQ(port->getLastError(), c.error);
        EXPECT_EQ(world.created.size(), refused ? 0u : c.nodes);
        if (refused) {
            EXPECT_TRUE(world.calls.empty());
            Props p;
            EXPECT_FALSE(port->getSceneProperties(p)) << "no scene current";
        }
    }
}

// A node whose scale, position or orientation cannot be placed is not made
// but handed over with its reason and its baked records; saving writes it
// back as it was read (its bake ids kept, the others' stepping over them),
// and the rest of the scene opens. Values at the bounds are placed.
TEST_F(StagewellTest, UnplaceableNodesAreKeptAndSavedBackAsTheyWere)
{
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    struct Case { const char* name; Tessel::Point3 position; Tessel::SceneNodeInfo::Orientation q; float scale; const char* reason; };
    // {1, 0, 0, 0}, read as w, x, y, z, is no turn at all.
    const Tessel::SceneNodeInfo::Orientation one{1, 0, 0, 0};
    // Scale must be above 0 and at most 1000, each coordinate finite and within 1e6, and the
    // orientation a rotation. edge sits at each bound: 1e6, -1e6, scale 1000, and {0, 0, 0, 7},
    // which is not of unit length yet is still placed.
    const Case cases[] = {
        {"negative", {0, 0, 0}, one, -5, "scale -5 is not above 0"},
        {"flat", {0, 0, 0}, one, 0, "scale 0 is not above 0"},
        {"huge", {0, 0, 0}, one, 1001, "scale 1001 is not above 0 and at most 1000"},
        {"scaleNan", {0, 0, 0}, one, nan, "scale nan"},
        {"far", {0, 2e6f, 0}, one, 1, "position coordinate 2e+06 is not finite or beyond 1e+06"},
        {"nowhere", {nan, 0, 0}, one, 1, "position coordinate nan"},
        {"endless", {0, 0, -inf}, one, 1, "position coordinate -inf"},
        {"zeroTurn", {0, 0, 0}, {0, 0, 0, 0}, 1, "orientation is no rotation"},
        {"nanTurn", {0, 0, 0}, {nan, 0, 0, 1}, 1, "orientation is no rotation"},
        {"overflowTurn", {0, 0, 0}, {1e30f, 0, 0, 0}, 1, "orientation is no rotation"},
        {"edge", {1e6f, -1e6f, 0}, {0, 0, 0, 7}, 1000, nullptr},
    };
    std::vector<Tessel::SceneNodeInfo> nodes;
    int bakeId = 0;
    for (const Case& c : cases) {
        // Bake ids count on across nodes: node i holds 2i and 2i+1, so the ten nodes before edge
        // hold 0 to 19.
        nodes.push_back(nodeRecord(c.name, {{"e", "chair_bake.mesh", true, bakeId++}, {"f", "table.mesh", false, bakeId++}}));
        nodes.back().position = c.position;
        nodes.back().orientation = c.q;
        nodes.back().scale = c.scale;
    }
    // The baked record for id 0, the first entity of "negative". It must come back together with
    // that node.
    Tessel::BakeEntityDesc negativeBaked;
    negativeBaked.entityName = "e";
    negativeBaked.meshName = negativeBaked.bakedMeshName = "chair_bake.mesh";
    negativeBaked.id = 0;
    negativeBaked.materials = {lightMapRecord("Lm-wood", "negative_lm.jpg", 1)};
    givenStoredScene(nodes, {negativeBaked});
    install();
    // Parsing succeeds even though ten nodes cannot be placed.
    ASSERT_TRUE(parse());

    ASSERT_EQ(world.created.size(), 1u);
    EXPECT_EQ(world.created[0]->name, "edge");
    ASSERT_EQ(world.unplaced.size(), std::size(cases) - 1);
    for (std::size_t i = 0; i + 1 < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // Each kept record equals what was stored, NaN included, since the records are compared as
        // text.
        EXPECT_EQ(recordText(world.unplaced[i].node), recordText(nodes[i]));
        EXPECT_NE(world.unplacedReasons[i].find(cases[i].reason), std::string::npos) << world.unplacedReasons[i];
    }
    ASSERT_EQ(world.unplaced[0].baked.size(), 1u);
    EXPECT_EQ(world.unplaced[0].baked[0], negativeBaked);

    // The running scene holds the placed node only; the save gives back every other one.
    world.givenEntity(world.givenNode("edge", {1e6f, -1e6f, 0}), "e", "table.mesh", true);
    ASSERT_TRUE(save("again.xml", "again_desc.xml"));
    const std::vector<Tessel::SceneNodeInfo> stored = storedNodes("again.xml");
    // The placed node comes first, then the ten kept nodes in the order they were read.
    ASSERT_EQ(stored.size(), std::size(cases));
    for (std::size_t i = 0; i + 1 < std::size(cases); ++i)
        EXPECT_EQ(recordText(stored[i + 1]), recordText(nodes[i]));
    // The placed node's entity steps over the 20 bake ids the kept ones hold.
    ASSERT_EQ(stored[0].entities.size(), 1u);
    EXPECT_EQ(stored[0].entities[0].bakeId, 20);
    const std::vector<Tessel::BakeEntityDesc> baked = storedBakeEntities("again_desc.xml");
    ASSERT_EQ(baked.size(), 2u);
    // The new baked entity's description takes id 20, and the kept record follows unchanged with
    // its id 0.
    EXPECT_EQ(baked[0].id, 20);
    EXPECT_EQ(baked[1], negativeBaked);
}

} // namespace
