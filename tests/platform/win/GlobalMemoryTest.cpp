// Movable memory blocks: zero-filled growth, locks, and handles that no
// longer name a block.

#include "platform/win/GlobalMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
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

// Blocks of megabytes are mappings of their own: growing one past its
// mapping moves its pages, shrinking keeps them, and zero-filled growth
// must not bring back what a shrink cut off.
TEST(GlobalMemory, LargeBlocksKeepContentsAndZeroFillAcrossTheirSizes)
{
    const std::size_t mb = std::size_t(1) << 20;
    const std::size_t live = GlobalLiveBlocks();
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 1000);
    ASSERT_TRUE(h);
    // Every byte of [from, to) is c (sampled, and the last).
    auto holds = [&](std::size_t from, std::size_t to, char c) {
        const auto* p = static_cast<const char*>(GlobalLock(h));
        bool same = p != nullptr;
        for (std::size_t i = from; same && i < to; i += 997)
            same = p[i] == c;
        same = same && (to == from || p[to - 1] == c);
        GlobalUnlock(h);
        return same;
    };
    auto fill = [&](std::size_t from, std::size_t to, char c) {
        if (auto* p = static_cast<char*>(GlobalLock(h))) {
            std::memset(p + from, c, to - from);
            GlobalUnlock(h);
        }
    };
    fill(0, 1000, 'a');
    std::size_t size = 1000;
    const std::size_t sizes[] = {
        3 * mb,         // from the heap to a mapping
        5 * mb,         // to a larger mapping
        5 * mb + 100,   // within the mapping
        2 * mb,         // shrinks in place
        4 * mb,         // within the mapping again: the cut-off part comes back zeroed
        9 * mb,         // past it
    };
    for (const std::size_t next : sizes) {
        ASSERT_EQ(GlobalReAlloc(h, next, GHND), h) << next;
        EXPECT_EQ(GlobalSize(h), next);
        const std::size_t kept = std::min(size, next);
        EXPECT_TRUE(holds(0, 1000, 'a')) << next;
        EXPECT_TRUE(holds(1000, kept, 'b')) << next;
        EXPECT_TRUE(holds(kept, next, 0)) << next;
        fill(1000, next, 'b');
        size = next;
    }
    HGLOBAL fresh = GlobalAlloc(GHND, 4 * mb);
    ASSERT_TRUE(fresh);
    const auto* p = static_cast<const char*>(GlobalLock(fresh));
    ASSERT_TRUE(p);
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[4 * mb - 1], 0);
    GlobalUnlock(fresh);
    EXPECT_EQ(GlobalFree(fresh), nullptr);
    EXPECT_EQ(GlobalFree(h), nullptr);
    EXPECT_EQ(GlobalLiveBlocks(), live);
}
