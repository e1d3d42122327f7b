/*
 * Pins down how recorded frame times become percentiles, and which samples a full window keeps or
 * refuses.
 */
#include "app/desktop/FrameStats.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(FrameStats, PercentilesAreNearestRank) {
    desktop::FrameStats stats(1000);
    EXPECT_EQ(stats.Median(), 0.0);               // nothing recorded
    for (int i = 100; i >= 1; --i) stats.Add(i);  // 1..100 ms, out of order
    EXPECT_EQ(stats.count(), 100u);
    // Rank 50 of 100 is a recorded sample; averaging the middle two would give 50.5.
    EXPECT_EQ(stats.Median(), 50.0);
    EXPECT_EQ(stats.Percentile(99), 99.0);
    EXPECT_EQ(stats.Percentile(100), 100.0);
    EXPECT_EQ(stats.Percentile(0), 1.0);
    EXPECT_EQ(stats.Percentile(250), 100.0);
    EXPECT_EQ(stats.Percentile(std::nan("")), 1.0);
}

TEST(FrameStats, KeepsTheLastSamplesAndDropsNonsense) {
    desktop::FrameStats stats(3);
    for (double ms : {100.0, 1.0, 2.0, 3.0}) stats.Add(ms);
    // If these took slots, they would push out the 1, 2 and 3 checked below.
    stats.Add(-1);
    stats.Add(std::nan(""));
    stats.Add(INFINITY);
    EXPECT_EQ(stats.count(), 3u);
    EXPECT_EQ(stats.Percentile(100), 3.0);  // the 100 ms frame has been overwritten
    EXPECT_EQ(stats.Median(), 2.0);
}

}  // namespace
