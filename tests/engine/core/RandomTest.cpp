/*
 * Exercises the random source in three ways: exact replay of seeded sequences, statistical spread
 * of the int, float and disc draws, and a script queue that feeds chosen values to the same draw
 * calls. The statistical tests use fixed seeds, so their outcome repeats from run to run and a new
 * failure points to changed draw code, not bad luck. Each test builds its own generators, so no
 * state passes between tests.
 */
#include "engine/core/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace {

using eng::Random;

// Chi-square statistic of observed counts against a uniform expectation.
template <size_t N>
double ChiSquare(const std::array<int, N>& counts, int draws) {
    // With 100000 draws over 10 buckets this is 10000, and a bucket holding 10100 adds 100 * 100 /
    // 10000 = 1 to the sum. The counts must add up to draws, or the sum grows without any bias.
    const double expected = static_cast<double>(draws) / N;
    double chi = 0;
    for (int c : counts) chi += (c - expected) * (c - expected) / expected;
    return chi;
}

TEST(Random, SameSeedGivesSameSequenceAcrossDrawKinds) {
    Random a(42), b(42), other(43);
    int differences = 0;
    for (int i = 0; i < 1000; ++i) {
        int ia = a.Range(-1000, 1000);
        ASSERT_EQ(ia, b.Range(-1000, 1000));
        ASSERT_EQ(a.Range(-2.0f, 5.0f), b.Range(-2.0f, 5.0f));
        ASSERT_EQ(a.InsideUnitCircle(), b.InsideUnitCircle());
        // The third generator makes the same calls, so it differs by seed alone. Among 2000
        // possible values unrelated draws agree about once in 2000, so requiring more than 900
        // differences leaves ample room.
        differences += ia != other.Range(-1000, 1000);
        other.Range(-2.0f, 5.0f);
        other.InsideUnitCircle();
    }
    EXPECT_GT(differences, 900);

    // Seed restarts the sequence from scratch.
    Random fresh(7);
    std::vector<int> first;
    for (int i = 0; i < 20; ++i) first.push_back(fresh.Range(0, 1 << 30));
    fresh.Seed(7);
    for (int i = 0; i < 20; ++i) EXPECT_EQ(fresh.Range(0, 1 << 30), first[i]);
}

TEST(Random, NearbySeedsGiveUnrelatedSequences) {
    // Seeds 0 and 1 are what callers pick first; they must not start with shared or shifted values.
    Random s0(0), s1(1);
    std::vector<int> a, b;
    for (int i = 0; i < 50; ++i) {
        a.push_back(s0.Range(0, 1 << 30));
        b.push_back(s1.Range(0, 1 << 30));
    }
    int shared = 0;
    // Looks each value up in the whole of b, not just at its own index, which is what catches a
    // shifted copy.
    for (int v : a) shared += std::count(b.begin(), b.end(), v);
    EXPECT_EQ(shared, 0);
}

// Replays and saved level seeds depend on the exact sequence: a change here must be deliberate.
TEST(Random, SequenceForASeedIsPinned) {
    Random r(12345);
    std::vector<int> got;
    for (int i = 0; i < 6; ++i) got.push_back(r.Range(0, 1000000));
    EXPECT_EQ(got, (std::vector<int>{578660, 585066, 4284, 850844, 514540, 95637}));
}

// One Range call with its inclusive result bounds. The bounds are 64-bit because last - first for
// the full int range is 4294967294, which does not fit in an int.
struct IntRangeCase {
    int low, high;
    int64_t first, last;  // the valid results
};

TEST(Random, IntDrawsStayInRangeAndReachBothEnds) {
    const IntRangeCase cases[] = {
        {0, 10, 0, 9},
        {-5, 5, -5, 4},
        {-10, -3, -10, -4},
        {7, 8, 7, 7},
        {5, 5, 5, 5},
        {3, 0, 1, 3},  // reversed: high + 1 .. low
        {-2, -6, -5, -2},
        {INT_MAX - 1, INT_MAX, INT_MAX - 1, INT_MAX - 1},
        {INT_MIN, INT_MIN + 2, INT_MIN, INT_MIN + 1},
        {INT_MIN, INT_MAX, INT_MIN, INT_MAX - 1},
        {INT_MAX, INT_MIN, INT_MIN + 1, INT_MAX},
        {0, INT_MIN, int64_t{INT_MIN} + 1, 0},
    };
    Random r(99);
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "Range(" << c.low << ", " << c.high << ")");
        int64_t lo = INT64_MAX, hi = INT64_MIN;
        for (int i = 0; i < 4000; ++i) {
            int64_t v = r.Range(c.low, c.high);
            ASSERT_GE(v, c.first);
            ASSERT_LE(v, c.last);
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // These spans hold at most 10 values, so 4000 draws practically cannot miss an end; for
        // the huge spans, hitting an end cannot be expected.
        if (c.last - c.first < 100) {  // small spans: every value, so both ends, must show up
            EXPECT_EQ(lo, c.first);
            EXPECT_EQ(hi, c.last);
        }
    }
}

TEST(Random, IntDrawsAreUniform) {
    Random r(2024);
    std::array<int, 10> counts{};
    const int draws = 100000;
    for (int i = 0; i < draws; ++i) ++counts[r.Range(0, 10)];
    // 9 degrees of freedom: mean 9, and 40 is far beyond any honest run.
    EXPECT_LT(ChiSquare(counts, draws), 40.0);

    std::array<int, 7> reversed{};
    // Reversed ends leave out -4 and include 3, so adding 3 gives indexes 0 to 6; a result of -4
    // would index before the array.
    for (int i = 0; i < draws; ++i) ++reversed[r.Range(3, -4) + 3];  // -3 .. 3
    EXPECT_LT(ChiSquare(reversed, draws), 40.0);
}

TEST(Random, WideIntRangeHasNoModuloBias) {
    // A span of 3 * 2^30: reducing a 32-bit draw with % would make the lowest 2^30 values twice as likely
    // (a share of 1/2 instead of 1/3).
    Random r(5);
    const int low = INT_MIN;
    const int high = 1 << 30;  // INT_MIN + 3 * 2^30
    const int64_t firstThird = int64_t{low} + (int64_t{1} << 30);
    int inFirstThird = 0;
    const int draws = 30000;
    for (int i = 0; i < draws; ++i) inFirstThird += r.Range(low, high) < firstThird;
    // The standard deviation of this share is about 0.003, so 0.02 tolerates chance yet stays far
    // from the biased 0.5.
    EXPECT_NEAR(static_cast<double>(inFirstThird) / draws, 1.0 / 3.0, 0.02);
}

TEST(Random, FloatDrawsStayBetweenTheEnds) {
    const float big = std::numeric_limits<float>::max();
    const std::pair<float, float> cases[] = {
        {0.0f, 1.0f},  {-3.5f, 2.25f}, {-10.0f, -9.0f}, {4.0f, 4.0f},
        {5.0f, -5.0f}, {-big, big},    {big, -big},     {1e-30f, 2e-30f},
    };
    Random r(11);
    for (auto [low, high] : cases) {
        SCOPED_TRACE(::testing::Message() << "Range(" << low << ", " << high << ")");
        const float lo = std::min(low, high), hi = std::max(low, high);
        for (int i = 0; i < 2000; ++i) {
            float v = r.Range(low, high);
            // For the pair (-big, big) the width high - low overflows a float to infinity, so
            // computing low + v * width in float would fail here.
            ASSERT_TRUE(std::isfinite(v));
            ASSERT_GE(v, lo);
            ASSERT_LE(v, hi);
        }
    }
}

TEST(Random, ValueIsUniformInTheUnitInterval) {
    Random r(77);
    std::array<int, 10> counts{};
    const int draws = 100000;
    for (int i = 0; i < draws; ++i) {
        float v = r.Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        // Value may return exactly 1, which would give index 10 without the cap at 9.
        ++counts[std::min(static_cast<int>(v * 10), 9)];
    }
    EXPECT_LT(ChiSquare(counts, draws), 40.0);
}

TEST(Random, InsideUnitCircleIsUniformOverTheDisc) {
    Random r(3);
    const int draws = 40000;
    int innerHalfRadius = 0;
    std::array<int, 4> quadrants{};
    for (int i = 0; i < draws; ++i) {
        glm::vec2 p = r.InsideUnitCircle();
        ASSERT_LE(double{p.x} * p.x + double{p.y} * p.y, 1.0);
        innerHalfRadius += p.x * p.x + p.y * p.y < 0.25f;
        // A negative x adds 2 and a negative y adds 1, so (-0.3, 0.4) counts in quadrant 2.
        ++quadrants[(p.x < 0) * 2 + (p.y < 0)];
    }
    // Uniform over the area puts a quarter inside radius 0.5 (uniform in radius would put half there).
    EXPECT_NEAR(static_cast<double>(innerHalfRadius) / draws, 0.25, 0.015);
    EXPECT_LT(ChiSquare(quadrants, draws), 25.0);
}

TEST(Random, ScriptedFloatsReachBothEndsExactly) {
    Random r;
    r.ScriptNext({0.0, 1.0, 0.0, 1.0, 0.25, 0.5});
    EXPECT_EQ(r.Range(2.5f, 7.5f), 2.5f);
    EXPECT_EQ(r.Range(2.5f, 7.5f), 7.5f);
    EXPECT_EQ(r.Range(5.0f, 1.0f), 5.0f);  // reversed: v maps to low + v * (high - low)
    EXPECT_EQ(r.Range(5.0f, 1.0f), 1.0f);
    EXPECT_EQ(r.Value(), 0.25f);
    EXPECT_EQ(r.Range(-1.0f, 1.0f), 0.0f);
    EXPECT_EQ(r.ScriptedLeft(), 0u);
}

TEST(Random, ScriptedValuesAreConsumedInOrderAndThenTheSequenceResumes) {
    Random scripted(8), plain(8);
    // One queue serves both kinds of draw: an int draw takes 3 as the result itself, while a float
    // draw takes 0.75 as a fraction, giving 0 + 0.75 * 4 = 3.
    scripted.ScriptNext({0.5, 3});
    scripted.ScriptNext({0.75});  // appends to what is still queued
    EXPECT_EQ(scripted.ScriptedLeft(), 3u);
    EXPECT_EQ(scripted.Value(), 0.5f);
    EXPECT_EQ(scripted.Range(0, 10), 3);
    EXPECT_EQ(scripted.ScriptedLeft(), 1u);
    EXPECT_EQ(scripted.Range(0.0f, 4.0f), 3.0f);
    EXPECT_EQ(scripted.ScriptedLeft(), 0u);
    // Scripted draws do not advance the generator.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(scripted.Range(0, 1000), plain.Range(0, 1000));
}

TEST(Random, ScriptedIntsAreRoundedAndClampedIntoTheValidRange) {
    struct Case {
        int low, high;
        double scripted;
        int expected;
    };
    // Scripted 15 is capped to 9, 2.6 rounds to 3, and NaN gives the low end. The 1e300 cases need
    // the clamp before the conversion, since converting an out-of-range double to int is
    // undefined.
    const Case cases[] = {
        {0, 10, 4, 4},
        {0, 10, 15, 9},
        {0, 10, -3, 0},
        {0, 10, 2.6, 3},
        {0, 10, NAN, 0},
        {10, 0, 0, 1},
        {10, 0, 10, 10},
        {5, 5, 100, 5},
        {INT_MIN, INT_MAX, 1e300, INT_MAX - 1},
        {INT_MIN, INT_MAX, -1e300, INT_MIN},
    };
    for (const auto& c : cases) {
        Random r;
        r.ScriptNext({c.scripted});
        EXPECT_EQ(r.Range(c.low, c.high), c.expected)
            << "Range(" << c.low << ", " << c.high << ") scripted " << c.scripted;
    }
}

TEST(Random, ScriptedFloatsOutsideTheUnitIntervalAreClamped) {
    Random r;
    r.ScriptNext({-0.5, 1.5, NAN});
    EXPECT_EQ(r.Range(2.0f, 4.0f), 2.0f);
    EXPECT_EQ(r.Range(2.0f, 4.0f), 4.0f);
    EXPECT_EQ(r.Value(), 0.0f);
}

TEST(Random, ScriptedCircleTakesPairsAndRetriesOutsideTheDisc) {
    Random r;
    // Each coordinate maps from 0..1 to -1..1, so (1.0, 0.5) becomes (1, 0), which lies on the rim
    // and is accepted. The second call uses up four values.
    r.ScriptNext({1.0, 0.5, 1.0, 1.0, 0.75, 0.5});
    EXPECT_EQ(r.InsideUnitCircle(), glm::vec2(1.0f, 0.0f));
    EXPECT_EQ(r.InsideUnitCircle(), glm::vec2(0.5f, 0.0f));  // (1, 1) is outside: the next pair is used
    EXPECT_EQ(r.ScriptedLeft(), 0u);
}

}  // namespace
