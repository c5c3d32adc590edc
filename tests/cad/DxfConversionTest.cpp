// Conversion of an engine drawing into layers, blocks and entities in
// metres: units, layer order, colours, INSERT levels and runaway blocks.

#include "cad/Arc.h"
#include "cad/Block.h"
#include "cad/Circle.h"
#include "cad/Dxf.h"
#include "cad/Ellipse.h"
#include "cad/Layer.h"
#include "cad/Line.h"
#include "cad/PolyLine.h"
#include "cad/View.h"
#include "tests/cad/DxfTestFiles.h"

#include <gtest/gtest.h>

using namespace VorIRI;
using namespace dxftest;

namespace {

using Loaded = LoadedView;

// Linetype and layer tables shared by every drawing here. Each layer string gives a name, a colour
// and a linetype. "Off" has a negative colour, which DXF uses to mark a layer that is switched
// off.
const std::string kLayers = tables({"CONTINUOUS", "DASHED"}, {"0:7:CONTINUOUS", "A:1:CONTINUOUS", "B:2:DASHED", "Off:-7:CONTINUOUS"});

// Wraps entity records into a whole drawing. insunits defaults to 4 (millimetres), so coordinates
// are scaled by 0.001 unless a case passes another code.
std::string drawing(const std::string& entities, const std::string& blocks = "", int insunits = 4)
{
    // The BLOCKS section is written only when blocks are given. The expectations below place the
    // middle of the 0 to 4000 span, (2000, 2000), on the window origin.
    return header(0, 0, 4000, 4000, insunits) + kLayers + (blocks.empty() ? "" : section("BLOCKS", blocks))
        + section("ENTITIES", entities) + "0 EOF";
}

} // namespace

TEST(DxfConversion, LinesBecomeWorldPointsAroundTheWindowOrigin)
{
    // With window origin (10, 5), x = 10 + (1000 - 2000) * 0.001 = 9. The y axis runs the other
    // way: 5 - (3000 - 2000) * 0.001 = 4. The end point gives 11 and 6 the same way.
    Loaded l(drawing(line("A", 1000, 3000, 3000, 1000)), 10, 5);
    ASSERT_TRUE(l.ok);
    const auto e = l.entities("A");
    ASSERT_EQ(e.size(), 1u);
    const auto* line = dynamic_cast<Line*>(e[0]);
    ASSERT_TRUE(line);
    EXPECT_DOUBLE_EQ(line->getStartPoint().x, 9.0);
    EXPECT_DOUBLE_EQ(line->getStartPoint().y, 4.0);
    EXPECT_DOUBLE_EQ(line->getEndPoint().x, 11.0);
    EXPECT_DOUBLE_EQ(line->getEndPoint().y, 6.0);
}

TEST(DxfConversion, UnitFactorFollowsInsUnits)
{
    // INSUNITS codes 6, 5 and 4 are metres, centimetres and millimetres. Codes 1 (inches) and 0
    // (unitless) are expected to fall back to the millimetre factor.
    struct Case {
        int insunits;
        double factor;
    } cases[] = {{6, 1.0}, {5, 0.01}, {4, 0.001}, {1, 0.001}, {0, 0.001}};
    for (const Case& c : cases) {
        Loaded l(drawing(line("A", 0, 0, 1, 1), "", c.insunits));
        ASSERT_TRUE(l.ok);
        // Exact comparison, so each factor must be the very same double as the literal.
        EXPECT_EQ(l.view.getDxf()->getUnitFactor(), c.factor) << c.insunits;
    }
}

TEST(DxfConversion, LayersInOrderOfFirstUseAndOffLayersDropOwnColours)
{
    // The optional last argument of line is the colour. Layers are expected in the order each
    // first receives an entity. "0" comes last because its only entity is the final line, whose
    // layer the table lacks.
    Loaded l(drawing(line("B", 0, 0, 1, 1) + line("A", 0, 0, 1, 1) + line("B", 0, 0, 1, 1, 3)
                     + line("Off", 0, 0, 1, 1, 3) + line("Off", 0, 0, 2, 2) + line("A", 0, 0, 1, 1, 3)
                     + "0 TEXT 8 A 10 0 20 0 40 1 1 hello 0 LINE 8 NoSuchLayer 62 300 10 0 20 0 11 1 21 1"));
    ASSERT_TRUE(l.ok);
    EXPECT_EQ(l.layerNames(), (std::vector<std::string>{"B", "A", "Off", "0"}));
    const auto b = l.entities("B");
    ASSERT_EQ(b.size(), 2u);
    // A line with no colour read gets 256 (BYLAYER), and an explicit 3 is kept.
    EXPECT_EQ(b[0]->getColourIndex(), 256);
    EXPECT_EQ(b[1]->getColourIndex(), 3);
    const auto off = l.entities("Off");
    // Of the two lines on the switched-off layer, one entity remains, and it has colour 256.
    ASSERT_EQ(off.size(), 1u);
    EXPECT_EQ(off[0]->getColourIndex(), 256);
    // TEXT makes no entity; it and the line of an unknown layer file under "0".
    const auto zero = l.entities("0");
    ASSERT_EQ(zero.size(), 1u);
    // 300 lies outside the 1 to 255 colour range, yet it is kept as read.
    EXPECT_EQ(zero[0]->getColourIndex(), 300);
    EXPECT_EQ(l.view.getDxf()->getLayer("Off")->getColourIndex(), -7);
}

TEST(DxfConversion, InsertLevelsNormaliseSignsAndScaleCircles)
{
    // Block "Unit" holds a unit line and a circle of radius 2, both on layer "0".
    const std::string blocks = "0 BLOCK 2 Unit 8 0 10 0 20 0 " + line("0", 0, 0, 1, 0) + "0 CIRCLE 8 0 10 0 20 0 40 2 0 ENDBLK";
    struct Case {
        const char* scales;
        double scaleX, scaleY, signX, signY, radius;
    } cases[] = {
        {"41 -2 42 3", 2, 3, -1, 1, 4},
        {"41 0 42 1", 0, 1, -1, 1, 0},
        {"41 -3 42 1", 3, 1, -1, 1, 6},
        {"", 1, 1, 1, 1, 2},
    };
    for (const Case& c : cases) {
        // Insert point (100, 200) mm at 30 degrees, with each case's scale groups appended.
        Loaded l(drawing(std::string("0 INSERT 8 A 2 Unit 10 100 20 200 50 30 ") + c.scales, blocks));
        ASSERT_TRUE(l.ok);
        const auto e = l.entities("0", "Unit");
        ASSERT_EQ(e.size(), 2u) << c.scales;
        // There is one transform level per INSERT that placed the entity. A scale is split into a
        // magnitude and a sign, so "41 -2" gives scaleX 2 with signX -1. An X scale of 0 is still
        // expected to give signX -1.
        const auto& level = e[0]->getTransParams();
        ASSERT_EQ(level.size(), 1u);
        EXPECT_EQ(level[0].scaleX, c.scaleX) << c.scales;
        EXPECT_EQ(level[0].scaleY, c.scaleY) << c.scales;
        EXPECT_EQ(level[0].signX, c.signX) << c.scales;
        EXPECT_EQ(level[0].signY, c.signY) << c.scales;
        EXPECT_EQ(level[0].rotation, 30.0);
        // x = (100 - 2000) * 0.001 = -1.9, and with y reversed, y = -(200 - 2000) * 0.001 = 1.8.
        EXPECT_DOUBLE_EQ(level[0].insertX, 0.1 - 2.0);   // world metres: 100 mm left of the centre
        EXPECT_DOUBLE_EQ(level[0].insertY, 2.0 - 0.2);
        // The radius stays in block units and follows only the X magnitude. It gives 2 × 2 = 4
        // even though Y is 3, then 2 × 3 = 6, and 2 when no scales are given.
        EXPECT_EQ(dynamic_cast<Circle*>(e[1])->getRadius(), c.radius) << c.scales;
        EXPECT_TRUE(l.entities("A").empty());   // the INSERT's own layer holds an empty block
        EXPECT_NE(l.view.getDxf()->getLayer("A"), nullptr);
    }
}

TEST(DxfConversion, ByBlockEntitiesTakeTheInsertsEffectiveColour)
{
    // Three block lines with colours 0 (BYBLOCK), 3 and none.
    const std::string blocks = "0 BLOCK 2 Unit 8 0 10 0 20 0 " + line("0", 0, 0, 1, 0, 0) + line("0", 0, 0, 1, 0, 3)
        + line("0", 0, 0, 1, 0) + "0 ENDBLK";
    struct Case {
        std::string insert;
        int byBlock;
    } cases[] = {
        {"0 INSERT 8 A 62 4 2 Unit 10 0 20 0", 4},
        {"0 INSERT 8 B 2 Unit 10 0 20 0", 2},   // BYLAYER insert on layer B (colour 2)
    };
    for (const Case& c : cases) {
        Loaded l(drawing(c.insert, blocks));
        ASSERT_TRUE(l.ok);
        const auto e = l.entities("0", "Unit");
        ASSERT_EQ(e.size(), 3u);
        // Only the BYBLOCK line changes. It takes the INSERT's own colour 4, or, for a BYLAYER
        // INSERT, the colour of the INSERT's layer.
        EXPECT_EQ(e[0]->getColourIndex(), c.byBlock) << c.insert;
        EXPECT_EQ(e[1]->getColourIndex(), 3);
        EXPECT_EQ(e[2]->getColourIndex(), 256);
    }
}

TEST(DxfConversion, NestedAndRepeatedInsertsExpandEachTime)
{
    const std::string blocks = "0 BLOCK 2 Leg 8 0 10 0 20 0 " + line("0", 0, 0, 1, 0) + "0 ENDBLK "
        + "0 BLOCK 2 Table 8 0 10 0 20 0 0 INSERT 8 0 2 Leg 10 5 20 5 " + line("0", 0, 0, 9, 9) + "0 ENDBLK";
    // Two INSERTs of Table, each of which inserts Leg once.
    Loaded l(drawing("0 INSERT 8 A 2 Table 10 0 20 0 0 INSERT 8 A 2 Table 10 100 20 0", blocks));
    ASSERT_TRUE(l.ok);
    // Each expansion copies the block's entities again, so Table's single line appears twice and
    // so does Leg's.
    EXPECT_EQ(l.entities("0", "Table").size(), 2u);
    const auto legs = l.entities("0", "Leg");
    ASSERT_EQ(legs.size(), 2u);
    // A Leg line placed through Table carries two levels: the outer INSERT and the inner one.
    EXPECT_EQ(legs[0]->getTransParams().size(), 2u);
    // The copies made by separate expansions keep the same entity name.
    EXPECT_EQ(legs[0]->getName(), legs[1]->getName());
}

TEST(DxfConversion, SelfInsertingBlocksStop)
{
    // A block may only insert blocks stored before it, so a cycle needs a
    // name met twice; the repeated block's entities land at top level.
    const std::string blocks = "0 BLOCK 2 Loop 8 0 10 0 20 0 " + line("0", 0, 0, 1, 0) + "0 ENDBLK "
        + "0 BLOCK 2 Loop 8 0 10 0 20 0 0 INSERT 8 0 2 Loop 10 1 20 0 0 ENDBLK "
        + "0 BLOCK 2 Self 8 0 10 0 20 0 0 INSERT 8 0 2 Loop 10 1 20 0 0 INSERT 8 0 2 Self 10 0 20 0 " + line("0", 0, 0, 2, 0)
        + "0 ENDBLK";
    Loaded l(drawing("0 INSERT 8 A 2 Self 10 0 20 0 0 INSERT 8 A 2 Loop 10 0 20 0", blocks));
    ASSERT_TRUE(l.ok);
    // Self keeps only its own line, so its INSERT of itself adds no copy.
    EXPECT_EQ(l.entities("0", "Self").size(), 1u);
    EXPECT_EQ(l.entities("0", "Loop").size(), 3u);
}

TEST(DxfConversion, ArcsEllipsesAndPolylinesKeepTheirShape)
{
    Loaded l(drawing("0 ARC 8 A 10 2000 20 2000 40 500 50 270 51 90 "
                     "0 ELLIPSE 8 A 10 2000 20 2000 11 0 21 2000 40 0.5 41 0 42 6.283185307 "
                     "0 LWPOLYLINE 8 A 70 1 10 0 20 0 10 4000 20 0 10 4000 20 4000 "
                     "0 CIRCLE 8 A 10 2000 20 2000 40 500"));
    ASSERT_TRUE(l.ok);
    const auto e = l.entities("A");
    ASSERT_EQ(e.size(), 4u);
    const auto* arc = dynamic_cast<Arc*>(e[0]);
    ASSERT_TRUE(arc);
    // ARC 270 to 90 degrees is expected as -90 to 90, and 500 mm becomes 0.5.
    EXPECT_EQ(arc->getStartAngle(), -90.0);
    EXPECT_EQ(arc->getEndAngle(), 90.0);
    EXPECT_DOUBLE_EQ(arc->getRadius(), 0.5);
    const auto* ellipse = dynamic_cast<Ellipse*>(e[1]);
    ASSERT_TRUE(ellipse);
    EXPECT_NEAR(ellipse->getAxisAngle(), 90.0, 1e-4);
    // The major axis end (0, 2000) relative to the centre becomes y = -2: 2 m, with the y
    // direction reversed.
    EXPECT_DOUBLE_EQ(ellipse->getMajorEnd().y, -2.0);
    const auto* poly = dynamic_cast<PolyLine*>(e[2]);
    ASSERT_TRUE(poly);
    // Flag 70 = 1 (closed) comes through as status 1.
    EXPECT_EQ(poly->getStatus(), 1);
    ASSERT_EQ(poly->getPoints().size(), 3u);
    // x = (4000 - 2000) * 0.001 = 2, and y is the same value reversed, -2.
    EXPECT_DOUBLE_EQ(poly->getPoints()[0].x, 2.0);   // stored reversed: (4000, 4000) first
    EXPECT_DOUBLE_EQ(poly->getPoints()[0].y, -2.0);
    EXPECT_DOUBLE_EQ(dynamic_cast<Circle*>(e[3])->getRadius(), 0.5);
}
