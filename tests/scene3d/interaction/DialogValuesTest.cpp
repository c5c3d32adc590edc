/*
 * Tests the dialog helpers that turn entered values into scene changes. Rotation angles are held
 * to ±365 before their sign rule applies, and NaN becomes zero. The apply checks turn down zero,
 * out-of-range and non-finite input. Heights convert between metres and units.
 */
#include "scene3d/interaction/DialogValues.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace interaction;

TEST(DialogValues, HorizontalAngleIsHeldThenNegated)
{
    // Each row is held first, then negated: 400 is held to 365 and becomes -365, and -400 becomes
    // 365.
    const struct { float in, out; } rows[] = {{30, -30}, {400, -365}, {-400, 365}, {0, 0}, {365, -365}};
    for (const auto& r : rows)
        EXPECT_FLOAT_EQ(horizontalRotateValue(r.in), r.out) << r.in;
    EXPECT_EQ(horizontalRotateValue(std::numeric_limits<float>::quiet_NaN()), 0.0f);
}

TEST(DialogValues, VerticalUpwardNegatedDownwardHeld)
{
    const struct { float up, down, outUp, outDown, angle; } rows[] = {
        {30, 0, -30, 0, -30},
        {400, 0, -365, 0, -365},
        {0, -400, 0, -365, -365},
        {0, 20, 0, 20, 20},
        {10, 20, -10, 20, -10}, // the upward angle wins when both are given
    };
    // A row's angle comes from the held pair, so 10 up with 20 down gives -10 rather than 20.
    for (const auto& r : rows) {
        const VerticalRotateValues v = verticalRotateValues(r.up, r.down);
        EXPECT_FLOAT_EQ(v.up, r.outUp) << r.up << " " << r.down;
        EXPECT_FLOAT_EQ(v.down, r.outDown) << r.up << " " << r.down;
        EXPECT_FLOAT_EQ(verticalRotateAngle(v), r.angle) << r.up << " " << r.down;
    }
}

TEST(DialogValues, TwoAngleDialogAppliesOnlyNonZeroInRange)
{
    EXPECT_TRUE(rotateAngleApplies(90));
    EXPECT_TRUE(rotateAngleApplies(-365));
    EXPECT_FALSE(rotateAngleApplies(0));
    // 366 lies past the held limit of 365, so it is not applied even though it is non-zero.
    EXPECT_FALSE(rotateAngleApplies(366));
    EXPECT_FALSE(rotateAngleApplies(std::numeric_limits<float>::quiet_NaN()));
}

TEST(DialogValues, ZeroOrNegativeScaleChangesNothing)
{
    EXPECT_TRUE(scaleApplies(1.5f));
    EXPECT_FALSE(scaleApplies(0));
    EXPECT_FALSE(scaleApplies(-2));
    EXPECT_FALSE(scaleApplies(std::numeric_limits<float>::infinity()));
}

TEST(DialogValues, HeightInMetres)
{
    // One metre is 62.5 units here, so 1.65 m gives 103.125.
    EXPECT_FLOAT_EQ(metresToUnits(1.65f), 103.125f);
    EXPECT_FLOAT_EQ(unitsToMetres(62.5f), 1.0f);
}
