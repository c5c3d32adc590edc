/*
 * Tests the texture adjustment values. Lengths are preset from a part's tile size in units of 62.5
 * per metre and coupled through their proportion, so an edit in the active box rewrites the other
 * box. accept rejects lengths outside (0, 100] and texts that are not numbers, giving a reason,
 * and keeps rotation within ±365. Shifts are added onto the part's current offsets.
 */
#include "house3d/TextureAdjustValues.h"

#include <gtest/gtest.h>

#include <cmath>

using HOUSE3D::TextureAdjustValues;

namespace {

// A part as first shown: values preset from the part, and texts formatted from those values so the
// two agree.
struct Opened {
    TextureAdjustValues values;
    TextureAdjustValues::Texts texts;

    // A part whose tile is w x h metres.
    Opened(float w, float h)
    {
        // A tile of 1.2 m gives 75 units, which presetFromPart turns back into a horizontal length
        // of 1.2.
        values.presetFromPart(w * 62.5f, h * 62.5f, 0);
        texts = {TextureAdjustValues::format(values.horizontal), TextureAdjustValues::format(values.vertical), "0",
                 true, "0", "0"};
    }
};

} // namespace

TEST(TextureAdjustValues, CouplingKeepsTheProportion)
{
    Opened d(1.2f, 0.6f);
    EXPECT_FLOAT_EQ(d.values.horizontal, 1.2f);
    EXPECT_FLOAT_EQ(d.values.vertical, 0.6f);
    EXPECT_FLOAT_EQ(d.values.proportion, 2.0f);

    d.values.active = TextureAdjustValues::Horizontal;
    d.texts.horizontal = "3";
    // With proportion 2, a horizontal length of 3 gives a vertical length of 1.5, written with six
    // decimals.
    const auto vertical = d.values.horizontalChanged(d.texts);
    ASSERT_TRUE(vertical);
    EXPECT_EQ(*vertical, "1.500000");
    // The written text changes box 1006, which is not the active box: no feedback.
    d.texts.vertical = *vertical;
    EXPECT_FALSE(d.values.verticalChanged(d.texts));
    EXPECT_FLOAT_EQ(d.values.horizontal, 3.0f);

    d.values.active = TextureAdjustValues::Vertical;
    d.texts.vertical = "0.25";
    // With Vertical active, 0.25 times the proportion 2 gives a horizontal length of 0.5.
    EXPECT_EQ(d.values.verticalChanged(d.texts).value_or(""), "0.500000");

    // Without the proportion both lengths are free.
    d.texts.keepProportion = false;
    d.values.readAll(d.texts);
    d.texts.vertical = "0.7";
    EXPECT_FALSE(d.values.verticalChanged(d.texts));
}

TEST(TextureAdjustValues, NoProportionWritesNothing)
{
    // A height of zero, a negative height or NaN gives no usable proportion, so no coupled text
    // comes back.
    for (float h : {0.0f, -1.0f, NAN}) {
        TextureAdjustValues v;
        v.presetFromPart(62.5f, h * 62.5f, 0);
        v.active = TextureAdjustValues::Horizontal;
        TextureAdjustValues::Texts t{"2", "1", "0", true, "0", "0"};
        EXPECT_FALSE(v.horizontalChanged(t)) << h;
    }
}

TEST(TextureAdjustValues, OkLimitsAndBadText)
{
    const struct {
        const char* h;
        const char* v;
        const char* rotation;
        bool accepted;
        float rotationAfter;
    } cases[] = {
        {"1", "1", "30", true, 30},      {"0", "1", "0", false, 0},      {"1", "-2", "0", false, 0},
        {"100", "1", "0", true, 0},      {"100.5", "1", "0", false, 0},  {"1", "1", "400", true, 365},
        {"1", "1", "-1000", true, -365}, {"abc", "1", "0", false, 0},    {"1", "1", "nan", false, 0},
    };
    for (const auto& c : cases) {
        TextureAdjustValues v;
        std::string why;
        const bool ok = v.accept({c.h, c.v, c.rotation, true, "0", "0"}, &why);
        EXPECT_EQ(ok, c.accepted) << c.h << " " << c.v << " " << c.rotation;
        if (ok)
            EXPECT_FLOAT_EQ(v.rotation, c.rotationAfter);
        else
            EXPECT_FALSE(why.empty());
    }
    TextureAdjustValues v;
    std::string bad;
    // readAll stops at the unreadable vertical text and names its box. The horizontal length, read
    // before it, is already 2, and the vertical length keeps the 0.4 it had.
    EXPECT_FALSE(v.readAll({"2", "x", "0", true, "0", "0"}, &bad));
    EXPECT_EQ(bad, "1006");
    EXPECT_FLOAT_EQ(v.horizontal, 2.0f);
    EXPECT_FLOAT_EQ(v.vertical, 0.4f) << "the field keeps its value";
}

TEST(TextureAdjustValues, ShiftsAddToTheCurrentOffsets)
{
    Opened d(1.2f, 0.6f);
    d.texts.shiftU = "0.5";
    ASSERT_TRUE(d.values.accept(d.texts));
    float w = 0, h = 0, r = 0, u = 0, vv = 0;
    // Sizes come back in units: 1.2 and 0.6 m give 75 and 37.5. The 0.5 m shift adds 31.25 to u,
    // and v stays at -4 because its shift is 0.
    d.values.applyToPart(10.0f, -4.0f, w, h, r, u, vv);
    EXPECT_FLOAT_EQ(w, 75.0f);
    EXPECT_FLOAT_EQ(h, 37.5f);
    EXPECT_FLOAT_EQ(u, 10.0f + 0.5f * 62.5f);
    EXPECT_FLOAT_EQ(vv, -4.0f);
}
