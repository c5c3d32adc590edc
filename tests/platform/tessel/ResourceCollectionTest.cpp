// The resource library's records and lists keep the order of adding and find
// records by name; the house's render data are replaced as a whole.

#include "DocumentBuilders.h"

#include "platform/tessel/ResourceCollection.h"

#include <gtest/gtest.h>

using namespace Tessel;

TEST(PropertyList, KeepsOrderAndFindsTheFirstRecordOfAName)
{
    MeshList list;
    // The first record nests a material holding two textures, so the equality check compares
    // nested lists and the lookup below reaches two levels deep.
    MeshProperty own{"own.mesh", "own.mesh", {{"caption", "own"}}, {}, "r", "own_render.xml"};
    MaterialProperty material{"m", "own.material", {}, {}};
    material.textures.add({"t1.jpg", "t1.jpg", {}});
    material.textures.add({"t2.jpg", "t2.jpg", {}});
    own.materials.add(material);
    list.add(own);
    // Two records share the name "b.mesh", with files "b1" and "b2"; find must return the one
    // added first, so its file is "b1".
    list.add({"b.mesh", "b1", {}, {}, "", ""});
    list.add({"b.mesh", "b2", {}, {}, "", ""});

    ASSERT_EQ(3u, list.size());
    EXPECT_EQ(own, list[0]);
    EXPECT_EQ("t2.jpg", list[0].materials[0].textures[1].name);
    ASSERT_NE(nullptr, list.find("b.mesh"));
    EXPECT_EQ("b1", list.find("b.mesh")->file);
    EXPECT_EQ(nullptr, list.find("B.MESH")) << "names are matched exactly";
    // find hands back a pointer into the list itself, so the write through it shows up in list[1].
    list.find("b.mesh")->properties["k"] = "v";
    EXPECT_EQ("v", list[1].properties["k"]);
    // Three records fill indices 0 to 2, so index 3 is one past the end and must throw rather than
    // read.
    EXPECT_THROW(list[3], std::out_of_range);
}

TEST(ResourceCollection, HoldsEveryKindAndClearsToEmpty)
{
    ResourceCollection c;
    c.picList.add({"p.jpg", "p.jpg", {{"objectType", "12"}}});
    c.pFileList.add({"plan", "U.2dhouse", {}});
    c.meshList.add({"m.mesh", "m.mesh", {}, {}, "", ""});
    c.properties["caption"] = "scene";
    c.sceneFile = "scene.xml";
    c.house.planName = "plan";
    c.house.planFile = "U.2dhouse";

    const HouseSceneInfo stored = givenHouse();
    c.house.clearRenderData();
    for (const SubMeshData& d : stored.subMeshes)
        c.house.addRenderData(d);
    ASSERT_EQ(stored.subMeshes.size(), c.house.renderData.size());
    EXPECT_EQ(stored.subMeshes[1], c.house.renderData[1]);
    c.house.clearRenderData();
    EXPECT_TRUE(c.house.renderData.empty());

    // After clear, every kind filled above, the lists, properties, scene file and house, must
    // compare equal to a default-built collection.
    c.clear();
    EXPECT_EQ(ResourceCollection(), c);
}

TEST(HouseSceneInfo, AppendedRecordsStayWhereTheyAre)
{
    HouseSceneInfo house;
    // The reference is taken before a thousand more appends. subMeshes must keep existing elements
    // in place as it grows, or the writes through first would not reach the first record.
    SubMeshData& first = house.addSubMeshData();
    first.name = "0/wall/0/wallmesh/0";
    for (int i = 0; i < 1000; ++i)
        house.addSubMeshData();
    first.flag = 1; // still the first record
    EXPECT_EQ(1, house.subMeshes.front().flag);
    EXPECT_EQ("0/wall/0/wallmesh/0", house.subMeshes.front().name);
}
