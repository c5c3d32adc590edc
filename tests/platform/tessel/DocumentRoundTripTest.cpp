// Every document gives back what was stored in it, in the same order and with
// the same values, floats to the bit, whatever the process's locale.

#include "DocumentBuilders.h"
#include "tests/support/TempFolder.h"

#include "platform/tessel/Serialize2DFileDesc.h"
#include "platform/tessel/SerializeMeshDesc.h"
#include "platform/tessel/SerializePicDesc.h"
#include "platform/tessel/SerializeRenderDesc.h"
#include "platform/tessel/SerializeScene.h"
#include "platform/tessel/SerializeSceneDesc.h"

#include <gtest/gtest.h>

#include "tests/support/CommaLocale.h"

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>

using namespace Tessel;

namespace {

// memcpy copies the float's bytes into an integer without breaking aliasing rules. Comparing these
// bits tells -0.0 apart from 0.0 and lets a NaN equal itself.
std::uint32_t bits(float f)
{
    std::uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

// Saves a new document, reads it back into a fresh one of the same class.
template <class Doc, class Fill, class Check>
void roundTrip(const std::string& path, Fill fill, Check check)
{
    // Removing any earlier file makes the first parse see a missing file, which gives an empty
    // document.
    std::filesystem::remove(path);
    {
        Doc doc(path);
        ASSERT_TRUE(doc.parse());
        fill(doc);
        // Closing the writer's scope before reading means the reader sees only what is on disk. A
        // failed ASSERT here returns only from roundTrip, not from the calling test.
        ASSERT_TRUE(doc.save("")) << doc.getLastError();
    }
    // A fresh object ensures the checked values come from the file, not from memory.
    Doc back(path);
    ASSERT_TRUE(back.parse()) << back.getLastError();
    check(back);
}

// Shared by the plain round-trip test and the comma-locale test, so both check the same data.
void checkSceneRoundTrip(const std::string& path)
{
    const HouseSceneInfo house = givenHouse();
    roundTrip<SerializeScene>(
        path,
        [&](SerializeScene& doc) {
            doc.setSceneDescInfo("ref", "scene_desc.xml");
            for (int i = 0; i < 5; ++i)
                doc.setSceneNode(givenNode(i));
            doc.setHouseSceneInfo(house);
        },
        [&](SerializeScene& doc) {
            std::string ref, descPath;
            ASSERT_TRUE(doc.getSceneDescInfo(ref, descPath));
            EXPECT_EQ("ref", ref);
            EXPECT_EQ("scene_desc.xml", descPath);
            std::vector<SceneNodeInfo> nodes;
            ASSERT_TRUE(doc.getSceneNodes(nodes));
            ASSERT_EQ(5u, nodes.size());
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(givenNode(i), nodes[i]) << "node " << i;
            HouseSceneInfo back;
            ASSERT_TRUE(doc.getHouseSceneInfo(back));
            // House equality also covers the empty third sub-mesh and its position.
            EXPECT_EQ(house, back);
        });
}

} // namespace

TEST(SerializeScene, RoundTripsDescriptionReferenceNodesAndHouse)
{
    TempFolder dir;
    checkSceneRoundTrip(dir.file("scene.xml"));
}

// A scene saved with nothing set still reads back an empty, present node list, unlike a
// never-saved scene. The house and the description reference stay absent.
TEST(SerializeScene, SceneWithoutNodesOrHouseKeepsAnEmptyNodeList)
{
    TempFolder dir;
    roundTrip<SerializeScene>(
        dir.file("empty.xml"), [](SerializeScene&) {},
        [](SerializeScene& doc) {
            // The vector starts with one node, so the test can see that the getter replaces its
            // contents rather than appending.
            std::vector<SceneNodeInfo> nodes{givenNode(1)};
            EXPECT_TRUE(doc.getSceneNodes(nodes));
            EXPECT_TRUE(nodes.empty());
            HouseSceneInfo house;
            EXPECT_FALSE(doc.getHouseSceneInfo(house));
            std::string a, b;
            EXPECT_FALSE(doc.getSceneDescInfo(a, b));
        });
}

TEST(SerializeScene, FloatsComeBackBitExact)
{
    // The values include both signed zeros, the smallest subnormal, the smallest and largest
    // normal floats, both infinities, NaN, and values that need many significant digits to come
    // back exactly.
    const float values[] = {0.1f, 1.0f / 3.0f, -0.0f, 0.0f, std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::min(), std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                            16777217.0f, 123456.789f, 1e-30f, 0.2f + 0.1f};
    TempFolder dir;
    // Each value makes a full round trip of its own, reusing one file.
    for (float v : values) {
        HouseSceneInfo house;
        SubMeshData& d = house.addSubMeshData();
        d.positions = {{v, -v, v}};
        d.lightMapCoords = {{v, v}};
        d.uRepeat = d.vRepeat = d.rotation = d.uOffset = d.vOffset = v;
        // operator[] on the map inserts key 0 before the assignment.
        d.firstCorners[0] = {v, v, v};
        SceneNodeInfo node;
        node.position = {v, v, v};
        node.orientation = {v, v, v, v};
        node.scale = v;

        roundTrip<SerializeScene>(
            dir.file("floats.xml"),
            [&](SerializeScene& doc) {
                doc.setSceneNode(node);
                doc.setHouseSceneInfo(house);
            },
            [&](SerializeScene& doc) {
                std::vector<SceneNodeInfo> nodes;
                HouseSceneInfo h;
                ASSERT_TRUE(doc.getSceneNodes(nodes));
                ASSERT_TRUE(doc.getHouseSceneInfo(h));
                const SubMeshData& b = h.subMeshes.at(0);
                const SceneNodeInfo& n = nodes.at(0);
                for (float got : {b.positions[0].x, b.positions[0].z, b.lightMapCoords[0].v, b.uRepeat, b.vRepeat,
                                  b.rotation, b.uOffset, b.vOffset, b.firstCorners.at(0).y, n.position.x,
                                  n.orientation.w, n.orientation.z, n.scale})
                    EXPECT_EQ(bits(v), bits(got)) << "value " << v;
                // The negated y must keep its sign bit, so for v = 0.0 it must come back as -0.0.
                EXPECT_EQ(bits(-v), bits(b.positions[0].y));
            });
    }
}

// Bake entities are added with ids 3, 1, 2 and must come back in that order, not sorted by id. The
// empty "pic" property must survive.
TEST(SerializeSceneDesc, RoundTripsSceneInfoPropertiesAndBakeEntitiesInOrder)
{
    TempFolder dir;
    roundTrip<SerializeSceneDesc>(
        dir.file("desc.xml"),
        [](SerializeSceneDesc& doc) {
            doc.addSceneInfo("scene.xml", "scene.xml");
            doc.addProperty("caption", "客厅 living room");
            doc.addProperty("objectType", "11001");
            doc.addProperty("pic", "");
            doc.addBakeEntity(givenBakeEntity(3));
            doc.addBakeEntity(givenBakeEntity(1));
            doc.addBakeEntity(givenBakeEntity(2));
        },
        [](SerializeSceneDesc& doc) {
            std::string name, path;
            ASSERT_TRUE(doc.getSceneInfo(name, path));
            EXPECT_EQ("scene.xml", name);
            EXPECT_EQ("scene.xml", path);
            PropertyMap props;
            ASSERT_TRUE(doc.getProperties(props));
            EXPECT_EQ((PropertyMap{{"caption", "客厅 living room"}, {"objectType", "11001"}, {"pic", ""}}), props);
            std::vector<BakeEntityDesc> entities;
            ASSERT_TRUE(doc.getBakeEntitys(entities));
            EXPECT_EQ((std::vector<BakeEntityDesc>{givenBakeEntity(3), givenBakeEntity(1), givenBakeEntity(2)}),
                      entities);
        });
}

TEST(SerializeMeshDesc, RoundTripsMeshInfoMaterialsRenderInfoAndProperties)
{
    TempFolder dir;
    roundTrip<SerializeMeshDesc>(
        dir.file("mesh_desc.xml"),
        [](SerializeMeshDesc& doc) {
            doc.setMeshInfo("chair.mesh", "chair.mesh", givenMaterials());
            doc.setRenderPropInfo("chair_render.xml", "chair_render.xml");
            doc.setProperty("objectType", "3001");
            doc.setProperty("caption", "chair");
        },
        [](SerializeMeshDesc& doc) {
            std::string name, file;
            std::vector<MaterialStruct> materials;
            ASSERT_TRUE(doc.getMeshInfo(name, file, materials));
            EXPECT_EQ("chair.mesh", name);
            EXPECT_EQ("chair.mesh", file);
            EXPECT_EQ(givenMaterials(), materials);
            // The name and file strings are reused here; only the render file is checked.
            ASSERT_TRUE(doc.getRenderPropInfo(name, file));
            EXPECT_EQ("chair_render.xml", file);
            PropertyMap props;
            doc.getProperties(props);
            EXPECT_EQ((PropertyMap{{"caption", "chair"}, {"objectType", "3001"}}), props);
        });
}

// When only a property is set, the mesh and render information read as absent and their getters
// return false.
TEST(SerializeMeshDesc, UnsetInformationReadsAsAbsent)
{
    TempFolder dir;
    roundTrip<SerializeMeshDesc>(
        dir.file("bare.xml"), [](SerializeMeshDesc& doc) { doc.setProperty("k", "v"); },
        [](SerializeMeshDesc& doc) {
            std::string a, b;
            std::vector<MaterialStruct> m;
            EXPECT_FALSE(doc.getMeshInfo(a, b, m));
            EXPECT_FALSE(doc.getRenderPropInfo(a, b));
        });
}

TEST(SerializePicDesc, RoundTripsPictureInfoAndProperties)
{
    TempFolder dir;
    roundTrip<SerializePicDesc>(
        dir.file("pic_desc.xml"),
        [](SerializePicDesc& doc) {
            doc.setPicInfo("wall.jpg", "wall.jpg");
            doc.setPicProperty("objectType", "12");
            doc.setPicProperty("pic", "thumb.jpeg");
            doc.setPicProperty("caption", "pic");
        },
        [](SerializePicDesc& doc) {
            std::string name, file;
            ASSERT_TRUE(doc.getPicInfo(name, file));
            EXPECT_EQ("wall.jpg", name);
            EXPECT_EQ("wall.jpg", file);
            PropertyMap props;
            doc.getPicProperties(props);
            EXPECT_EQ((PropertyMap{{"caption", "pic"}, {"objectType", "12"}, {"pic", "thumb.jpeg"}}), props);
        });
}

TEST(Serialize2DFileDesc, RoundTripsPlanFileAndProperties)
{
    TempFolder dir;
    roundTrip<Serialize2DFileDesc>(
        dir.file("plan_desc.xml"),
        [](Serialize2DFileDesc& doc) {
            doc.add2DFileName("my house", "U1.2dhouse");
            doc.addProperty("objectType", "10001");
        },
        [](Serialize2DFileDesc& doc) {
            std::string name, file;
            ASSERT_TRUE(doc.getFileInfo(name, file));
            EXPECT_EQ("my house", name);
            EXPECT_EQ("U1.2dhouse", file);
            PropertyMap props;
            doc.getProperties(props);
            EXPECT_EQ("10001", props["objectType"]);
        });
}

TEST(SerializeRenderDesc, RoundTripsProperties)
{
    TempFolder dir;
    roundTrip<SerializeRenderDesc>(
        dir.file("render.xml"),
        [](SerializeRenderDesc& doc) {
            // Numeric-looking values are kept as strings, trailing zeros included, with no
            // reformatting.
            doc.setProperty("ReflectRatio", "0.350000");
            doc.setProperty("Ref", "1.000000");
        },
        [](SerializeRenderDesc& doc) {
            PropertyMap props;
            doc.getProperties(props);
            EXPECT_EQ((PropertyMap{{"Ref", "1.000000"}, {"ReflectRatio", "0.350000"}}), props);
        });
}

TEST(Documents, StringsKeepEveryByte)
{
    // The texts cover XML special characters, spaces at both ends, CR and LF, control characters,
    // bytes that are not valid UTF-8, path characters and a 600-byte string. Every byte must
    // survive.
    const std::string texts[] = {"",
                                 " leading and trailing ",
                                 "quotes \" ' and <tags> & entities &amp;",
                                 "tab\there, line\nbreak, cr\r, crlf\r\n",
                                 "中文名称.jpg",
                                 "control \x01\x1f\x7f and bytes that are no UTF-8 \xff\xfe\xc3",
                                 "a\\b/c:d*e?f|g",
                                 std::string(600, 'x')};
    TempFolder dir;
    for (const std::string& text : texts) {
        roundTrip<SerializePicDesc>(
            dir.file("strings.xml"),
            [&](SerializePicDesc& doc) {
                // The file gets an extra "!" so a swap of name and file would be noticed.
                doc.setPicInfo(text, text + "!");
                doc.setPicProperty(text, text);
            },
            [&](SerializePicDesc& doc) {
                std::string name, file;
                ASSERT_TRUE(doc.getPicInfo(name, file));
                EXPECT_EQ(text, name);
                EXPECT_EQ(text + "!", file);
                PropertyMap props;
                doc.getPicProperties(props);
                // The same text serves as both key and value, including the empty string as a key.
                EXPECT_EQ((PropertyMap{{text, text}}), props);
            });
    }
}

TEST(Documents, ClearEmptiesBeforeRefill)
{
    TempFolder dir;
    SerializeScene doc(dir.file("s.xml"));
    doc.setSceneNode(givenNode(1));
    doc.setHouseSceneInfo(givenHouse());
    // clear must drop both the node and the house, so only node 2 reaches the file.
    doc.clear();
    doc.setSceneNode(givenNode(2));
    ASSERT_TRUE(doc.save());
    SerializeScene back(dir.file("s.xml"));
    ASSERT_TRUE(back.parse());
    std::vector<SceneNodeInfo> nodes;
    back.getSceneNodes(nodes);
    EXPECT_EQ(std::vector<SceneNodeInfo>{givenNode(2)}, nodes);
    HouseSceneInfo house;
    EXPECT_FALSE(back.getHouseSceneInfo(house));
}

// The program runs under the user's locale; a decimal comma must not reach the files.
class CommaLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skips the test when the comma-decimal locale cannot be made active on this machine.
        if (!mLocale.active())
            GTEST_SKIP() << "no comma-decimal locale available";
    }
    // The member is constructed with the fixture, before SetUp runs.
    ScopedCommaLocale mLocale;
};

TEST_F(CommaLocale, SceneRoundTripsAndFileUsesDecimalPoints)
{
    TempFolder dir;
    checkSceneRoundTrip(dir.file("scene.xml"));
    const std::string text = readWholeFile(dir.file("scene.xml"));
    // The second position from givenSubMesh must appear with decimal points and separated by
    // spaces, and no comma decimal may appear anywhere in the file.
    EXPECT_NE(std::string::npos, text.find("0.1 0.2 0.3"));
    EXPECT_EQ(std::string::npos, text.find("0,1"));
}

TEST_F(CommaLocale, ReadsAFileWrittenInTheCLocale)
{
    TempFolder dir;
    // A file written with decimal points must read correctly while the comma locale is active; a
    // locale-dependent parser would stop at the point.
    writeWholeFile(dir.file("s.xml"),
                   "<tessel version=\"1\" type=\"Scene\"><nodes><node name=\"n\" position=\"1.5 -2.25 0.1\" "
                   "orientation=\"1 0 0 0\" scale=\"0.001\"/></nodes></tessel>");
    SerializeScene doc(dir.file("s.xml"));
    ASSERT_TRUE(doc.parse()) << doc.getLastError();
    std::vector<SceneNodeInfo> nodes;
    ASSERT_TRUE(doc.getSceneNodes(nodes));
    // Exact equality holds only if the parser yields the same nearest float as the C++ literal.
    EXPECT_EQ(1.5f, nodes.at(0).position.x);
    EXPECT_EQ(0.1f, nodes.at(0).position.z);
    EXPECT_EQ(0.001f, nodes.at(0).scale);
}
