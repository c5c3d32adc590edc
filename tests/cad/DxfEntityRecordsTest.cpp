// Entity records as read and stored: defaults, vertex order, LWPOLYLINE
// groups, INSERT and DIMENSION block references, and dimension expansion.

#include "cad/dxf/DrawingStore.h"
#include "cad/dxf/DxfLoadListener.h"
#include "cad/dxf/DxfNumber.h"
#include "tests/cad/DxfTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>

using namespace CADIO;
using namespace dxftest;

namespace {

// One entity as read: its header and data records, plus polyline vertices copied out of their
// memory handle.
struct Record {
    tag_ENTITYHEADER header;
    tag_ENTITYDATA data;
    std::vector<tag_VERTEX> vertices;
};

// A null block walks the entities outside blocks, and a name walks that block's entities. Each
// find call refills the one Record until a call returns 0. Because the Record is reused, its
// vertices are cleared on each pass so non-polylines carry none.
std::vector<Record> records(HGLOBAL d, const char* block = nullptr)
{
    std::vector<Record> out;
    auto r = std::make_unique<Record>();
    for (int id = drawingFindEntity(d, &r->data, block, &r->header, FIND_FIRST); id;
         id = drawingFindEntity(d, &r->data, block, &r->header, FIND_NEXT)) {
        r->vertices.clear();
        // The vertex array sits behind a handle and is locked only while count vertices are
        // copied. The result therefore stays usable after drawingDestroy, as the number-form test
        // relies on.
        if (r->header.type == ENT_POLYLINE && r->data.polyline.vertices) {
            const auto* v = static_cast<const tag_VERTEX*>(GlobalLock(r->data.polyline.vertices));
            r->vertices.assign(v, v + r->data.polyline.count);
            GlobalUnlock(r->data.polyline.vertices);
        }
        out.push_back(*r);
    }
    return out;
}

std::vector<std::pair<double, double>> xy(const Record& r)
{
    std::vector<std::pair<double, double>> out;
    for (const auto& v : r.vertices)
        out.emplace_back(v.x, v.y);
    return out;
}

struct Loaded {
    // dir is declared before d, and members are built in declaration order, so the folder exists
    // when loadEngine runs. d is null when loading fails, which each test checks first.
    explicit Loaded(const std::string& tokens) : d(loadEngine(dir, tokens)) {}
    ~Loaded()
    {
        if (d)
            drawingDestroy(d);
    }
    TempDir dir;
    HGLOBAL d;
};

// Minimal tables: one linetype and layer "0" with colour 7.
const std::string kTables = tables({"CONTINUOUS"}, {"0:7:CONTINUOUS"});

std::string dimensionTables(int tad)
{
    return "0 SECTION 2 TABLES 0 TABLE 2 LTYPE 0 LTYPE 2 CONTINUOUS 0 ENDTAB "
           "0 TABLE 2 LAYER 0 LAYER 2 0 62 7 6 CONTINUOUS 0 ENDTAB "
           "0 TABLE 2 STYLE 0 STYLE 2 Standard 3 txt 0 ENDTAB "
           "0 TABLE 2 DIMSTYLE 0 DIMSTYLE 2 STD 41 0.18 42 0.625 44 1.25 77 "
        + std::to_string(tad)
        + " 140 2.5 147 1 176 1 177 2 178 3 6 Oblique 7 _Oblique 0 ENDTAB 0 ENDSEC ";
}

} // namespace

TEST(DxfEntityRecords, ColourDefaultsToByLayerAndKeepsByBlock)
{
    Loaded l(kTables + section("ENTITIES", line("0", 0, 0, 1, 1) + line("0", 0, 0, 1, 1, 0) + line("0", 0, 0, 1, 1, 3))
             + "0 EOF");
    ASSERT_TRUE(l.d);
    const auto r = records(l.d);
    ASSERT_EQ(r.size(), 3u);
    // Without group 62 the colour is 256 (BYLAYER), and 0 (BYBLOCK) is kept rather than replaced.
    EXPECT_EQ(r[0].header.colour, 256);
    EXPECT_EQ(r[1].header.colour, 0);
    EXPECT_EQ(r[2].header.colour, 3);
    // Linetype scale and extrusion z both default to 1.
    EXPECT_EQ(r[0].header.lineTypeScale, 1.0);
    EXPECT_EQ(r[0].header.extrusion[2], 1.0);
}

TEST(DxfEntityRecords, PolylineVerticesAreStoredInReverseReadingOrder)
{
    // Vertices are read as (0,0), (1,0) and (1,1), the last with bulge 0.5. SEQEND closes the
    // list, and the following LINE is a separate entity.
    Loaded l(kTables + section("ENTITIES", "0 POLYLINE 8 0 66 1 70 1 0 VERTEX 8 0 10 0 20 0 0 VERTEX 8 0 10 1 20 0 "
                                           "0 VERTEX 8 0 10 1 20 1 42 0.5 0 SEQEND 8 0 " + line("0", 9, 9, 9, 9))
             + "0 EOF");
    ASSERT_TRUE(l.d);
    const auto r = records(l.d);
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(xy(r[0]), (std::vector<std::pair<double, double>>{{1, 1}, {1, 0}, {0, 0}}));
    // The bulge stays with its vertex, which is now first.
    EXPECT_EQ(r[0].vertices[0].bulge, 0.5);
    EXPECT_EQ(r[0].data.polyline.flags & 1, 1);
    EXPECT_EQ(r[1].header.type, ENT_LINE);
}

TEST(DxfEntityRecords, LightweightPolylineVerticesFollowTheirGroupCodes)
{
    // Groups 90 and 70 add no vertex. Bulge 42 and widths 40/41 attach to a vertex without adding
    // one, and a 30 z value is skipped. Each 10 starts a new vertex.
    struct Case {
        const char* body;
        std::vector<std::pair<double, double>> stored;
    } cases[] = {
        {"90 2 70 0 10 0 20 0 10 5 20 0", {{5, 0}, {0, 0}}},
        {"90 2 70 1 10 0 20 0 42 0.5 10 5 20 3 40 2 41 2", {{5, 3}, {0, 0}}},
        {"90 3 10 1 20 2 30 9 10 3 20 4 10 5 20 6", {{5, 6}, {3, 4}, {1, 2}}},
    };
    for (const Case& c : cases) {
        Loaded l(kTables + section("ENTITIES", std::string("0 LWPOLYLINE 8 0 ") + c.body) + "0 EOF");
        ASSERT_TRUE(l.d);
        const auto r = records(l.d);
        ASSERT_EQ(r.size(), 1u) << c.body;
        EXPECT_EQ(xy(r[0]), c.stored) << c.body;
    }
}

TEST(DxfEntityRecords, LightweightCoordinatesOfEveryFormReadAsNumbersAre)
{
    // Plain decimals are read straight from the file; every form must come
    // out as the number conversion of the value line gives it.
    const char* forms[] = {"12.5", "-0", "+3", "  7", "\t5.5", "\v2", "1e3", "-.5", "5.", ".", "", " ", "+",
                           "abc", "12.5abc", "1.0E+400", "0.1234567890123456", "123456789012345", "  +4.25", "1,5"};
    TempDir dir;
    const std::string path = dir.path() + "/forms.dxf";
    // Each form is written under LF, CR LF and CR-only line ends.
    for (const std::string eol : {"\n", "\r\n", "\r"}) {
        for (const char* form : forms) {
            // Group codes are padded to three columns.
            writeFile(path, dxfText(kTables, eol) + "  0" + eol + "SECTION" + eol + "  2" + eol + "ENTITIES" + eol + "  0"
                                + eol + "LWPOLYLINE" + eol + "  8" + eol + "0" + eol + " 10" + eol + form + eol + " 20" + eol
                                + form + eol + "  0" + eol + "ENDSEC" + eol + "  0" + eol + "EOF" + eol);
            HGLOBAL d = drawingCreate();
            ASSERT_EQ(drawingLoad(d, path.c_str()), 1) << form;
            const auto r = records(d);
            drawingDestroy(d);
            ASSERT_EQ(r.size(), 1u) << form;
            ASSERT_EQ(r[0].vertices.size(), 1u) << form;
            const double expected = parseDouble(form);
            // The comparison is bitwise, so -0 must keep its sign bit and every result must match
            // exactly, not within a tolerance.
            EXPECT_EQ(std::memcmp(&r[0].vertices[0].x, &expected, sizeof expected), 0) << "\"" << form << "\"";
            EXPECT_EQ(std::memcmp(&r[0].vertices[0].y, &expected, sizeof expected), 0) << "\"" << form << "\"";
        }
    }
}

TEST(DxfEntityRecords, InsertNeedsABlockDefinedBeforeIt)
{
    // Outer inserts Later before Later is defined. The top-level INSERT names "later" in lower
    // case, and "Missing" names no block.
    Loaded l(kTables
             + section("BLOCKS", "0 BLOCK 2 Outer 8 0 70 0 10 0 20 0 0 INSERT 8 0 2 Later 10 0 20 0 "
                                 + line("0", 0, 0, 1, 0) + "0 ENDBLK 0 BLOCK 2 Later 8 0 10 0 20 0 " + line("0", 0, 0, 2, 0)
                                 + "0 ENDBLK ")
             + section("ENTITIES", "0 INSERT 8 0 2 later 10 5 20 6 41 -2 50 30 0 INSERT 8 0 2 Missing 10 0 20 0") + "0 EOF");
    ASSERT_TRUE(l.d);
    EXPECT_EQ(records(l.d, "Outer").size(), 1u);   // its INSERT of Later was not stored
    const auto top = records(l.d);
    // The INSERT of "later" is kept and bound to "Later", so block names match regardless of case.
    // The INSERT of an unknown block is dropped.
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top[0].data.insert.scale[0], -2.0);
    // Group 42 is absent, so the Y scale defaults to 1. X keeps its negative sign.
    EXPECT_EQ(top[0].data.insert.scale[1], 1.0);
    EXPECT_EQ(top[0].data.insert.rotation, 30.0);
    tag_BLOCKHEADER b{};
    b.id = top[0].data.insert.blockId;
    ASSERT_NE(drawingFindBlock(FIND_BYID, l.d, &b), 0);
    EXPECT_STREQ(b.name, "Later");
}

TEST(DxfEntityRecords, BlockHeaderFieldsInAnyOrder)
{
    // The base point comes before any name and the layer comes last. Both 2 and 3 name groups are
    // given, and the second block has no groups at all.
    Loaded l(kTables + section("BLOCKS", "0 BLOCK 10 5.7 70 1 20 -2.5 2 First 3 Second 8 0 " + line("0", 0, 0, 1, 0) + "0 ENDBLK 0 BLOCK 2 Empty 0 ENDBLK")
             + "0 EOF");
    ASSERT_TRUE(l.d);
    tag_BLOCKHEADER b{};
    ASSERT_NE(drawingFindBlock(FIND_FIRST, l.d, &b), 0);
    // The later name group wins.
    EXPECT_STREQ(b.name, "Second");
    EXPECT_EQ(b.flags, 1);
    // Base coordinates come back as whole numbers toward zero: 5.7 gives 5, and -2.5 gives -2.
    EXPECT_EQ(b.base[0], 5.0);
    EXPECT_EQ(b.base[1], -2.0);
    // A layer group read after the name still sets a layer id.
    EXPECT_NE(b.layerId, 0);
    ASSERT_NE(drawingFindBlock(FIND_NEXT, l.d, &b), 0);
    // A block with no groups is still stored and found next.
    EXPECT_STREQ(b.name, "Empty");
}

TEST(DxfEntityRecords, DimensionBlockNamesRaiseTheCounterOnlyWhenWellFormed)
{
    Loaded l(dimensionTables(1)
             + section("BLOCKS", "0 BLOCK 2 *D7 8 0 10 0 20 0 " + line("0", 0, 0, 1, 0) + "0 ENDBLK")
             + section("ENTITIES", "0 DIMENSION 8 0 2 *D7 3 STD 10 5 20 3 13 0 23 0 14 10 24 0 "
                                   "0 DIMENSION 8 0 2 *D99x 3 STD 10 5 20 3 13 0 23 0 14 10 24 0 53 0 ")
             + "0 EOF");
    ASSERT_TRUE(l.d);
    const auto top = records(l.d);
    ASSERT_EQ(top.size(), 2u);
    tag_BLOCKHEADER b{};
    b.id = top[0].data.dimension.blockId;
    ASSERT_NE(drawingFindBlock(FIND_BYID, l.d, &b), 0);
    EXPECT_STREQ(b.name, "*D7");
    b.id = top[1].data.dimension.blockId;
    ASSERT_NE(drawingFindBlock(FIND_BYID, l.d, &b), 0);
    // *D7 keeps its own defined block. The malformed *D99x gets a generated block numbered after
    // the *D7 already seen, so *D99x raised nothing.
    EXPECT_STREQ(b.name, "*D8");
}

TEST(DxfEntityRecords, HorizontalDimensionExpandsIntoItsPieces)
{
    // Entity colour 4, text override "10", definition point (5, 3), origins (0, 0) and (10, 0),
    // angle 0.
    Loaded l(dimensionTables(1)
             + section("ENTITIES", "0 DIMENSION 8 0 62 4 1 10 3 STD 10 5 20 3 13 0 23 0 14 10 24 0 53 0") + "0 EOF");
    ASSERT_TRUE(l.d);
    const auto top = records(l.d);
    ASSERT_EQ(top.size(), 1u);
    tag_BLOCKHEADER b{};
    b.id = top[0].data.dimension.blockId;
    ASSERT_NE(drawingFindBlock(FIND_BYID, l.d, &b), 0);
    // The first generated block is *D1.
    EXPECT_STREQ(b.name, "*D1");
    const auto pieces = records(l.d, "*D1");
    std::vector<int> types;
    for (const auto& p : pieces)
        types.push_back(p.header.type);
    // Points, dimension line, text, one Oblique arrow (the underscored name
    // matches nothing), two extension lines.
    EXPECT_EQ(types, (std::vector<int>{ENT_POINT, ENT_POINT, ENT_LINE, ENT_TEXT, ENT_LINE, ENT_LINE, ENT_LINE}));
    const auto& dimLine = pieces[2].data.line;
    // The dimension line runs at the definition point's y of 3, across the origins' x values.
    EXPECT_EQ(std::vector<double>({dimLine.start[0], dimLine.start[1], dimLine.end[0], dimLine.end[1]}),
              std::vector<double>({0, 3, 10, 3}));
    EXPECT_EQ(pieces[2].header.colour, 1);
    EXPECT_NEAR(pieces[3].data.text.first[0], 5.0, 1e-9);
    // The text sits over the middle x of 5, at y = 3 + gap 1 + half the 2.5 height = 5.25.
    EXPECT_NEAR(pieces[3].data.text.first[1], 5.25, 1e-9);
    EXPECT_STREQ(pieces[3].data.text.text, "10");
    EXPECT_EQ(pieces[3].header.colour, 3);
    const auto& ext1 = pieces[5].data.line;
    const auto& ext2 = pieces[6].data.line;
    EXPECT_EQ(std::vector<double>({ext1.start[0], ext1.start[1], ext1.end[0], ext1.end[1]}),
              std::vector<double>({0, 4.25, 0, 0.625}));
    EXPECT_EQ(std::vector<double>({ext2.start[0], ext2.start[1], ext2.end[0], ext2.end[1]}),
              std::vector<double>({10, 4.25, 10, 0.625}));
    EXPECT_EQ(pieces[5].header.colour, 2);
    // The point pieces take the DIMENSION's own colour 4, while the other pieces take the style
    // colours.
    EXPECT_EQ(pieces[0].header.colour, 4);
}

TEST(DxfEntityRecords, SlopedDimensionExtensionLinesRunFromOriginTowardTheLine)
{
    // Dimension line at 90 degrees: the extension lines are horizontal and
    // point from each origin toward the line, whichever side it lies on.
    Loaded l(dimensionTables(5)
             + section("ENTITIES", "0 DIMENSION 8 0 3 STD 10 -4 20 0 13 0 23 0 14 0 24 10 53 90 "
                                   "0 DIMENSION 8 0 3 STD 10 5 20 0 13 0 23 0 14 10 24 0 53 0")
             + "0 EOF");
    ASSERT_TRUE(l.d);
    const auto pieces = records(l.d, "*D1");
    ASSERT_EQ(pieces.size(), 5u);   // TAD 5: no dimension line and no text
    for (int i = 3; i < 5; ++i) {
        const auto& e = pieces[static_cast<std::size_t>(i)].data.line;
        // Far end: the line's x of -4 minus the 1.25 extension. Near end: 0.625 from origin x 0
        // toward the line.
        EXPECT_NEAR(e.start[0], -4 - 1.25, 1e-6);
        EXPECT_NEAR(e.end[0], -0.625, 1e-6);
        EXPECT_NEAR(e.start[1], e.end[1], 1e-3);
    }
    // Origins on a horizontal dimension line: the extension lines are skipped.
    EXPECT_EQ(records(l.d, "*D2").size(), 3u);
}

TEST(DxfEntityRecords, EntityNamesOfTheEntitiesSectionAreReported)
{
    // Counts each entity name the loader reports through the listener.
    struct Counter : DxfLoadListener {
        void onEntityName(const char* name) override { ++counts[name]; }
        std::map<std::string, int> counts;
    } counter;
    TempDir dir;
    writeFile(dir.file("n.dxf"),
              dxfText(kTables + section("BLOCKS", "0 BLOCK 2 B 10 0 20 0 " + line("0", 0, 0, 1, 1) + "0 ENDBLK")
                      + section("ENTITIES", line("0", 0, 0, 1, 1) + "0 LWPOLYLINE 8 0 10 0 20 0 0 MTEXT 8 0 1 hi "
                                                                    "0 INSERT 8 0 2 Nowhere 0 POLYLINE 8 0 0 VERTEX 10 1 20 1 0 SEQEND")
                      + "0 EOF"));
    HGLOBAL d = drawingCreate();
    ASSERT_EQ(drawingLoad(d, dir.file("n.dxf").c_str(), &counter), 1);
    drawingDestroy(d);
    // The block's LINE is not counted. The INSERT of a missing block, VERTEX and SEQEND are each
    // reported.
    EXPECT_EQ(counter.counts, (std::map<std::string, int>{{"LINE", 1}, {"LWPOLYLINE", 1}, {"MTEXT", 1}, {"INSERT", 1},
                                                          {"POLYLINE", 1}, {"VERTEX", 1}, {"SEQEND", 1}}));
}

TEST(DxfEntityRecords, DimensionWithCoincidentOriginsStaysFinite)
{
    // Both origins sit at (2, 0), so the measured length is 0, yet every line coordinate must
    // still be finite.
    Loaded l(dimensionTables(1)
             + section("ENTITIES", "0 DIMENSION 8 0 3 STD 10 5 20 3 13 2 23 0 14 2 24 0 53 0") + "0 EOF");
    ASSERT_TRUE(l.d);
    const auto pieces = records(l.d, "*D1");
    ASSERT_FALSE(pieces.empty());
    for (const auto& p : pieces) {
        if (p.header.type != ENT_LINE)
            continue;
        for (double v : {p.data.line.start[0], p.data.line.start[1], p.data.line.end[0], p.data.line.end[1]})
            EXPECT_TRUE(std::isfinite(v));
    }
}
