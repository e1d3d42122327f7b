#include <algorithm>
#include <cstdint>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/BlockCache.h"

namespace {

namespace blocks = eng::blocks;

std::uintptr_t Address(const void* p) {
    return reinterpret_cast<std::uintptr_t>(p);
}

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

// Every class, at its smallest and largest size: blocks are aligned, hold all that was asked for
// without touching a neighbour, lie one after another, and come back for reuse.
TEST(BlockCacheTest, EveryClassIsAlignedCarvedInOrderAndReused) {
    constexpr int kRun = 40;
    for (std::size_t top = 64; top <= 2048; top += 64) {
        for (std::size_t size : {top - 63, top}) {
            SCOPED_TRACE(size);
            std::vector<unsigned char*> run;
            for (int i = 0; i < kRun; ++i) {
                auto* p = static_cast<unsigned char*>(blocks::Allocate(size));
                EXPECT_EQ(Address(p) % 64, 0u);
                std::memset(p, i, size);
                run.push_back(p);
            }
            int adjacent = 0;
            for (int i = 1; i < kRun; ++i) {
                EXPECT_EQ(run[i - 1][size - 1], static_cast<unsigned char>(i - 1));
                EXPECT_EQ(run[i - 1][0], static_cast<unsigned char>(i - 1));
                // Carved in order, or served back in the reverse order they were freed in.
                const std::uintptr_t d = std::max(Address(run[i]), Address(run[i - 1])) -
                                         std::min(Address(run[i]), Address(run[i - 1]));
                if (d >= top && d <= top + 64) ++adjacent;  // a poisoned gap may follow each block
            }
            // Only a chunk's end (and blocks freed earlier in this process) break the run.
            EXPECT_GE(adjacent, kRun - 6);
            for (unsigned char* p : run) blocks::Free(p, size);
            EXPECT_EQ(blocks::Allocate(size), run.back());
            blocks::Free(run.back(), size);
        }
    }
}

TEST(BlockCacheTest, ABurstBeyondWhatIsKeptServesOtherThreads) {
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
    // The worker had no kept block of its own: it took one of those beyond this thread's limit.
    EXPECT_TRUE(made.count(other));
    EXPECT_NE(other, mine);
    EXPECT_EQ(blocks::Allocate(200), mine);
    blocks::Free(mine, 200);
}

TEST(BlockCacheTest, BlocksFreedOnAnotherThreadOrLeftByAnEndedOneAreReused) {
    // Made on a worker, freed here: it joins this thread's lists.
    void* fromWorker = nullptr;
    std::thread([&] { fromWorker = blocks::Allocate(700); }).join();
    std::memset(fromWorker, 3, 700);
    blocks::Free(fromWorker, 700);
    EXPECT_EQ(blocks::Allocate(700), fromWorker);
    // Made here, freed on a worker that then ends.
    std::thread([&] { blocks::Free(fromWorker, 700); }).join();

    // Threads one after another, each making a block: an ended thread's kept and never-carved blocks
    // serve the next, so they all share one chunk instead of one each.
    std::vector<std::uintptr_t> seen;
    for (int i = 0; i < 20; ++i) {
        std::thread([&] {
            void* p = blocks::Allocate(1000);
            std::memset(p, 4, 1000);
            seen.push_back(Address(p));
            if (i % 2) blocks::Free(p, 1000);  // the others stay made, and are freed here
        }).join();
    }
    const auto [low, high] = std::minmax_element(seen.begin(), seen.end());
    EXPECT_LT(*high - *low, 64u * 1024);
    for (std::size_t i = 0; i < seen.size(); i += 2) blocks::Free(reinterpret_cast<void*>(seen[i]), 1000);
}

// As the cache itself tells (gcc names the sanitizer by a macro, clang by a feature).
#if defined(__SANITIZE_ADDRESS__)
#define MS_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MS_TEST_ASAN 1
#endif
#endif

#ifdef MS_TEST_ASAN
TEST(BlockCacheDeathTest, UsesOutsideALiveBlockAreStillReported) {
    struct Case {
        const char* what;
        std::ptrdiff_t at;  // offset into a block of 96 bytes (of the 128-byte class)
        bool freed;
    };
    for (const Case& c : {Case{"after free", 3, true}, Case{"past the size asked for", 96, false},
                          Case{"past the class", 128, false}, Case{"before the block", -1, false}}) {
        SCOPED_TRACE(c.what);
        EXPECT_DEATH(
            {
                auto* p = static_cast<volatile char*>(blocks::Allocate(96));
                if (c.freed) blocks::Free(const_cast<char*>(p), 96);
                p[c.at] = 7;
            },
            "use-after-poison");
    }
}
#endif

}  // namespace
