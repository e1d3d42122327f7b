#include <gtest/gtest.h>

#include "engine/core/ScratchBuffers.h"

namespace {

TEST(ScratchBuffersTest, NestedLeasesGetTheirOwnEmptyBuffersAndKeepTheirCapacity) {
    eng::ScratchBuffers<int> buffers;
    const int* outerData = nullptr;
    {
        eng::ScratchBuffers<int>::Lease outer(buffers);
        outer.items.assign(100, 1);
        outerData = outer.items.data();
        {
            // A walk re-entered from a callback: a buffer of its own, the outer one untouched.
            eng::ScratchBuffers<int>::Lease inner(buffers);
            EXPECT_TRUE(inner.items.empty());
            EXPECT_NE(&inner.items, &outer.items);
            inner.items.assign(10, 2);
        }
        EXPECT_EQ(outer.items.size(), 100u);
        EXPECT_EQ(outer.items.front(), 1);
        // The next lease at the inner depth gets that buffer back, emptied.
        eng::ScratchBuffers<int>::Lease again(buffers);
        EXPECT_TRUE(again.items.empty());
        EXPECT_GE(again.items.capacity(), 10u);
    }
    // The outer depth's buffer comes back empty with its storage: no new allocation.
    eng::ScratchBuffers<int>::Lease next(buffers);
    EXPECT_TRUE(next.items.empty());
    EXPECT_GE(next.items.capacity(), 100u);
    next.items.push_back(3);
    EXPECT_EQ(next.items.data(), outerData);
}

}  // namespace
