// Baked material names are read by cutting at '-' from the left, so names
// with fewer or more dashes still give a defined source and index.
#include "sceneio/BakedMaterialName.h"

#include <gtest/gtest.h>

using Daz::BakedMaterialName;

TEST(BakedMaterialName, ReadsSourceAndIndex)
{
    struct Case { const char* name; const char* source; const char* indexText; int index; };
    const Case cases[] = {
        {"Lm-chair-1-wood", "wood", "1", 1},
        {"Lm-chair-12-dark-oak", "dark-oak", "12", 12},
        {"Lm-chair-x-wood", "wood", "x", 0},
        {"Lm-chair-3", "3", "3", 3},
        {"Lm-chair", "chair", "chair", 0},
        {"wood", "wood", "wood", 0},
        {"", "", "", 0},
        {"a-b--m", "m", "", 0},
        {"a-b-2x-m", "m", "2x", 2},
        {"a-b-99999999999-m", "m", "99999999999", 2147483647},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BakedMaterialName::sourceMaterial(c.name), c.source) << c.name;
        EXPECT_EQ(BakedMaterialName::indexText(c.name), c.indexText) << c.name;
        EXPECT_EQ(BakedMaterialName::subEntityIndex(c.name), c.index) << c.name;
    }
}
