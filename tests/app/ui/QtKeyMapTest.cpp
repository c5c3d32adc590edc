// Qt's keys, buttons and modifiers become the input model's virtual keys and
// MK_ flags through one table.
#include "app/ui/QtKeyMap.h"
#include "input/VirtualKeys.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

// Each row pairs a Qt key code with the virtual key the table must give; Key_Launch0 has no entry
// there and must come out as -1.
TEST(QtKeyMap, QtKeysBecomeVirtualKeys)
{
    const std::vector<std::pair<int, int>> cases = {
        {Qt::Key_W, 87},     {Qt::Key_0, 48},      {Qt::Key_Delete, 46}, {Qt::Key_Control, 17},
        {Qt::Key_Shift, 16}, {Qt::Key_Left, 37},   {Qt::Key_Down, 40},   {Qt::Key_F1, 112},
        {Qt::Key_F12, 123},  {Qt::Key_Escape, 27}, {Qt::Key_Enter, 13},  {Qt::Key_Launch0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(QtKeyMap::virtualKey(c.first), c.second) << std::hex << c.first;
    EXPECT_EQ(QtKeyMap::mouseFlags(Qt::LeftButton, Qt::NoModifier), vk::MK_LBUTTON);
    // Buttons and modifiers are OR'd into one flag set, so left plus right with Shift gives three
    // MK_ bits.
    EXPECT_EQ(QtKeyMap::mouseFlags(Qt::LeftButton | Qt::RightButton, Qt::ShiftModifier),
              vk::MK_LBUTTON | vk::MK_RBUTTON | vk::MK_SHIFT);
    EXPECT_EQ(QtKeyMap::buttonIndex(Qt::RightButton), 2);
    // Buttons outside the table, such as Back, get -1 rather than an index.
    EXPECT_EQ(QtKeyMap::buttonIndex(Qt::BackButton), -1);
}

} // namespace
