// Movable memory blocks: zero-filled growth, locks, and handles that no
// longer name a block.

#include "platform/win/GlobalMemory.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(GlobalMemory, GrowsZeroFilledAndKeepsContents)
{
    HGLOBAL h = GlobalAlloc(GHND, 16);
    ASSERT_TRUE(h);
    auto* p = static_cast<char*>(GlobalLock(h));
    ASSERT_TRUE(p);
    EXPECT_EQ(p[15], 0);
    std::memcpy(p, "movable", 8);
    EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GHND), nullptr);   // locked blocks do not move
    EXPECT_FALSE(GlobalUnlock(h));
    ASSERT_EQ(GlobalReAlloc(h, 1 << 20, GHND), h);
    EXPECT_EQ(GlobalSize(h), std::size_t(1) << 20);
    p = static_cast<char*>(GlobalLock(h));
    EXPECT_STREQ(p, "movable");
    EXPECT_EQ(p[(1 << 20) - 1], 0);
    GlobalUnlock(h);
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST(GlobalMemory, FreedAndForeignHandlesAreRefused)
{
    const std::size_t live = GlobalLiveBlocks();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 8);
    EXPECT_EQ(GlobalLiveBlocks(), live + 1);
    GlobalFree(h);
    EXPECT_EQ(GlobalLiveBlocks(), live);
    HGLOBAL reused = GlobalAlloc(GMEM_MOVEABLE, 8);   // may take the same slot
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GlobalLock(reinterpret_cast<HGLOBAL>(std::uintptr_t(0x7fff0000))), nullptr);
    EXPECT_EQ(GlobalLock(nullptr), nullptr);
    GlobalFree(reused);
}
