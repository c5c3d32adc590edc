// The engine drawing store: ids, table and block limits, record lists that
// grow, and lookups that stay inside what exists.

#include "cad/dxf/DrawingStore.h"
#include "tests/cad/DxfTestFiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

using namespace CADIO;
using namespace dxftest;

namespace {

class DrawingStore : public ::testing::Test {
protected:
    // Each test gets a fresh drawing handle, destroyed in TearDown.
    void SetUp() override { d = drawingCreate(); ASSERT_TRUE(d); }
    void TearDown() override { drawingDestroy(d); }

    // Adds a line starting at x to the given block, where 0 means the top-level list. Returns the
    // new id, or 0 when refused.
    int addLine(int block, double x)
    {
        tag_ENTITYHEADER h{};
        h.type = ENT_LINE;
        h.colour = 256;
        tag_LINE l{};
        l.start[0] = x;
        return drawingAddEntity(d, block, &h, &l);
    }
    int addBlock(const std::string& name)
    {
        tag_BLOCKHEADER b{};
        std::strcpy(b.name, name.c_str());
        // Returns the block id, or 0 when the name is taken or the limit is reached.
        return drawingAddBlock(&b, d);
    }

    HGLOBAL d = nullptr;
};

} // namespace

TEST_F(DrawingStore, IdsCountFromSixteenAcrossEverythingStored)
{
    tag_SETTINGHEADER s{};
    s.kind = SET_INSUNITS;
    std::int16_t units = 4;
    // Settings, table entries and entities share one id counter starting at 16, giving 16, 17, 18
    // and 19 in the order added.
    EXPECT_EQ(drawingAddSetting(sizeof units, d, &s, &units), 16);
    tag_LTYPE lt{};
    std::strcpy(lt.name, "CONTINUOUS");
    EXPECT_EQ(drawingAddTableEntry(d, &lt, TAB_LTYPE), 17);
    tag_LAYER layer{};
    std::strcpy(layer.name, "0");
    // Refers to the line type just added by its id, 17.
    layer.lineTypeId = 17;
    EXPECT_EQ(drawingAddTableEntry(d, &layer, TAB_LAYER), 18);
    EXPECT_EQ(addLine(0, 1.0), 19);
}

TEST_F(DrawingStore, TablesRefuseDuplicatesUnknownReferencesAndOverflow)
{
    tag_LTYPE lt{};
    std::strcpy(lt.name, "CONTINUOUS");
    const int ltId = drawingAddTableEntry(d, &lt, TAB_LTYPE);
    std::strcpy(lt.name, "continuous");
    // Names compare without case, so "continuous" is refused as a duplicate of "CONTINUOUS".
    EXPECT_EQ(drawingAddTableEntry(d, &lt, TAB_LTYPE), 0);

    tag_LAYER layer{};
    // A layer may not refer to a line type id that does not exist.
    layer.lineTypeId = ltId + 100;
    std::strcpy(layer.name, "X");
    EXPECT_EQ(drawingAddTableEntry(d, &layer, TAB_LAYER), 0);
    layer.lineTypeId = ltId;
    for (int i = 0; i < kMaxTableEntries; ++i) {
        std::snprintf(layer.name, sizeof layer.name, "L%d", i);
        ASSERT_NE(drawingAddTableEntry(d, &layer, TAB_LAYER), 0) << i;
    }
    std::strcpy(layer.name, "L128");
    // kMaxTableEntries layers named L0 onward are accepted, and the next is refused. The last
    // stored is L127, so the test assumes a limit of 128.
    EXPECT_EQ(drawingAddTableEntry(d, &layer, TAB_LAYER), 0);
    tag_LAYER last{};
    EXPECT_NE(drawingFindTableEntry(d, TAB_LAYER, FIND_LAST, &last), 0);
    EXPECT_STREQ(last.name, "L127");

    tag_DIMSTYLE dim{};
    std::strcpy(dim.name, "STANDARD");
    dim.textStyleId = 12345;
    // A dimension style naming an unknown text style id is refused too.
    EXPECT_EQ(drawingAddTableEntry(d, &dim, TAB_DIMSTYLE), 0);
}

TEST_F(DrawingStore, FindsTableEntriesByNameAndIdAcrossTables)
{
    tag_LTYPE lt{};
    std::strcpy(lt.name, "DASHED");
    const int id = drawingAddTableEntry(d, &lt, TAB_LTYPE);
    tag_TABLEREAD any{};
    std::strcpy(any.common.name, "dashed");
    // Table 0 with FIND_BYNAME searches across tables, again without case.
    EXPECT_EQ(drawingFindTableEntry(d, 0, FIND_BYNAME, &any), id);
    any.common.id = id;
    EXPECT_EQ(drawingFindTableEntry(d, TAB_LTYPE, FIND_BYID, &any), id);
    any.common.id = id + 1;
    // An id that belongs to no line type gives 0.
    EXPECT_EQ(drawingFindTableEntry(d, TAB_LTYPE, FIND_BYID, &any), 0);
}

TEST_F(DrawingStore, BlocksAreLimitedAndUnknownBlocksGiveNothing)
{
    ASSERT_NE(addBlock("A"), 0);
    EXPECT_EQ(addBlock("a"), 0);
    // Starts at 1 because block "A" already holds one of the kMaxBlocks places.
    for (int i = 1; i < kMaxBlocks; ++i)
        ASSERT_NE(addBlock("B" + std::to_string(i)), 0) << i;
    EXPECT_EQ(addBlock("overflow"), 0);

    // Adding to a nonexistent block is refused. Finding entities or the header of an unknown block
    // name gives 0.
    EXPECT_EQ(addLine(99999, 1.0), 0);
    tag_ENTITYHEADER h{};
    auto data = std::make_unique<tag_ENTITYDATA>();
    EXPECT_EQ(drawingFindEntity(d, data.get(), "nosuch", &h, FIND_FIRST), 0);
    tag_BLOCKHEADER b{};
    std::strcpy(b.name, "nosuch");
    EXPECT_EQ(drawingFindBlock(FIND_BYNAME, d, &b), 0);
}

TEST_F(DrawingStore, RecordListsGrowAndKeepOrder)
{
    // Far beyond the first 64 KiB, in one top-level list and one block.
    const int block = addBlock("B");
    // Adds 20000 lines to each list, alternately, so each list must grow while keeping its own
    // order.
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        ASSERT_NE(addLine(0, i), 0) << i;
        ASSERT_NE(addLine(block, -i), 0) << i;
    }
    tag_ENTITYHEADER h{};
    auto data = std::make_unique<tag_ENTITYDATA>();
    int seen = 0;
    for (int id = drawingFindEntity(d, data.get(), nullptr, &h, FIND_FIRST); id;
         id = drawingFindEntity(d, data.get(), nullptr, &h, FIND_NEXT))
        ASSERT_EQ(data->line.start[0], seen++);
    // The top-level walk sees only its own 20000 lines, in the order added, and none of the
    // block's.
    EXPECT_EQ(seen, n);
    ASSERT_NE(drawingFindEntity(d, data.get(), "B", &h, FIND_LAST), 0);
    EXPECT_EQ(data->line.start[0], -(n - 1));
    // FIND_LAST in block B gives its last line, starting at -19999; FIND_NEXT after that gives 0.
    EXPECT_EQ(drawingFindEntity(d, data.get(), "B", &h, FIND_NEXT), 0);
}

TEST_F(DrawingStore, UnstoredTypesAndPolylinesOwnTheirVertices)
{
    tag_ENTITYHEADER h{};
    // An entity type the store does not keep is refused with 0.
    h.type = 99;
    tag_LINE l{};
    EXPECT_EQ(drawingAddEntity(d, 0, &h, &l), 0);

    HGLOBAL vertices = GlobalAlloc(GHND, 3 * sizeof(tag_VERTEX));
    auto* v = static_cast<tag_VERTEX*>(GlobalLock(vertices));
    v[2].x = 7.0;
    GlobalUnlock(vertices);
    tag_POLYLINE poly{vertices, 3, 1};
    h.type = ENT_POLYLINE;
    ASSERT_NE(drawingAddEntity(d, 0, &h, &poly), 0);
    // The caller's buffer is freed right after adding, yet vertex 2 still reads 7.0 from the
    // handle the store returns, so the store holds its own copy.
    GlobalFree(vertices);   // the store kept its own copy
    auto data = std::make_unique<tag_ENTITYDATA>();
    ASSERT_NE(drawingFindEntity(d, data.get(), nullptr, &h, FIND_FIRST), 0);
    ASSERT_EQ(data->polyline.count, 3);
    const auto* stored = static_cast<const tag_VERTEX*>(GlobalLock(data->polyline.vertices));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored[2].x, 7.0);
    GlobalUnlock(data->polyline.vertices);
}

TEST(DrawingStoreLoad, BlocksPastTheLimitOrRepeatedLandAtTopLevel)
{
    std::string blocks;
    for (int i = 0; i < kMaxBlocks; ++i)
        blocks += "0 BLOCK 2 B" + std::to_string(i) + " 70 0 10 0 20 0 30 0 " + line("0", i, 0, i, 1) + "0 ENDBLK ";
    blocks += "0 BLOCK 2 Extra 70 0 10 0 20 0 " + line("0", 1000, 0, 0, 0) + "0 ENDBLK ";
    blocks += "0 BLOCK 2 B0 70 0 10 0 20 0 " + line("0", 2000, 0, 0, 0) + "0 ENDBLK ";
    TempDir dir;
    HGLOBAL d = loadEngine(dir, section("BLOCKS", blocks) + section("ENTITIES", line("0", 3000, 0, 0, 0)) + "0 EOF");
    ASSERT_TRUE(d);
    std::vector<double> top;
    tag_ENTITYHEADER h{};
    auto data = std::make_unique<tag_ENTITYDATA>();
    for (int id = drawingFindEntity(d, data.get(), nullptr, &h, FIND_FIRST); id;
         id = drawingFindEntity(d, data.get(), nullptr, &h, FIND_NEXT))
        top.push_back(data->line.start[0]);
    // The blocks that fit keep their lines, so the top level holds exactly 1000, 2000 and 3000, in
    // file order.
    EXPECT_EQ(top, (std::vector<double>{1000, 2000, 3000}));
    drawingDestroy(d);
}
