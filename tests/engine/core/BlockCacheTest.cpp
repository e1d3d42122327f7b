#include <cstring>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/BlockCache.h"

namespace {

namespace blocks = eng::blocks;

TEST(BlockCacheTest, AFreedBlockServesTheNextRequestOfItsClass) {
    void* a = blocks::Allocate(100);
    void* b = blocks::Allocate(128);  // the same class of 65..128 bytes
    ASSERT_NE(a, b);
    std::memset(a, 1, 100);
    std::memset(b, 2, 128);
    blocks::Free(a, 100);
    blocks::Free(b, 128);
    // Last freed, first served; any size of the class fits.
    EXPECT_EQ(blocks::Allocate(65), b);
    EXPECT_EQ(blocks::Allocate(128), a);
    // Another class gets its own block.
    void* small = blocks::Allocate(10);
    EXPECT_NE(small, a);
    EXPECT_NE(small, b);
    blocks::Free(small, 10);
    blocks::Free(a, 128);
    blocks::Free(b, 65);
}

TEST(BlockCacheTest, LargeBlocksAndNullPassThrough) {
    void* big = blocks::Allocate(64 * 1024);
    std::memset(big, 0, 64 * 1024);
    blocks::Free(big, 64 * 1024);
    blocks::Free(nullptr, 16);
    void* zero = blocks::Allocate(0);
    EXPECT_NE(zero, nullptr);
    blocks::Free(zero, 0);
}

TEST(BlockCacheTest, ABurstBeyondWhatIsKeptIsFreedAndEachThreadKeepsItsOwn) {
    std::set<void*> made;
    for (int i = 0; i < 3000; ++i) made.insert(blocks::Allocate(200));
    EXPECT_EQ(made.size(), 3000u);
    for (void* p : made) blocks::Free(p, 200);
    void* mine = blocks::Allocate(200);
    blocks::Free(mine, 200);
    void* other = nullptr;
    std::thread([&] {
        other = blocks::Allocate(200);
        blocks::Free(other, 200);
    }).join();
    EXPECT_NE(other, mine);  // the worker had no kept block of its own
    EXPECT_EQ(blocks::Allocate(200), mine);
    blocks::Free(mine, 200);
}

#if defined(__SANITIZE_ADDRESS__)
TEST(BlockCacheDeathTest, UsingAKeptBlockIsStillReported) {
    EXPECT_DEATH(
        {
            auto* p = static_cast<volatile char*>(blocks::Allocate(96));
            blocks::Free(const_cast<char*>(p), 96);
            p[3] = 7;
        },
        "use-after-poison");
}
#endif

}  // namespace
