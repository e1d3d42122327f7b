/*
 * Checks the conversion between day numbers and calendar dates, and the clocks that hand out
 * DateTime values. Day numbers count from 1970-01-01 as day 0 and may be negative. Known dates pin
 * the conversion to fixed points, then a walk over about 1.6 million days compares each step with
 * leap-year rules written separately here. The last test swaps the shared current clock and has to
 * put the system clock back before its own clock is destroyed.
 */
#include "engine/platform/Clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <ostream>

namespace eng {
// Readable failure messages.
void PrintTo(const DateTime& t, std::ostream* os) {
    *os << t.ToString();
}
}  // namespace eng

namespace {

using eng::DateTime;

// Gives midnight of the date. The fields are stored as passed, so a test can build month 13 or day
// 0 on purpose and let DaysSinceEpoch carry them over.
DateTime Day(int y, int m, int d) {
    return {y, m, d, 0, 0, 0};
}

// Reference rules kept independent of the code under test.
bool IsLeap(int64_t y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}
// Expects m in 1..12, since m - 1 indexes the table unchecked. February of 1900 gives 28 and
// February of 2000 gives 29.
int DaysInMonth(int64_t y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

TEST(Clock, KnownDaysAcrossMonthYearAndLeapBoundaries) {
    struct Case {
        int64_t days;
        DateTime date;
    };
    // Each pair is checked in both directions. Day 789, for example, is 365 + 365 days for 1970
    // and 1971, then 31 for January and 28 more to reach 29 February 1972.
    const Case cases[] = {
        {0, Day(1970, 1, 1)},       {-1, Day(1969, 12, 31)},    {31, Day(1970, 2, 1)},
        {59, Day(1970, 3, 1)},      {789, Day(1972, 2, 29)},    {790, Day(1972, 3, 1)},
        {-25509, Day(1900, 2, 28)}, {-25508, Day(1900, 3, 1)},  // 1900: no leap day
        {11016, Day(2000, 2, 29)},  {11017, Day(2000, 3, 1)},   // 2000: leap day
        {19782, Day(2024, 2, 29)},  {20088, Day(2024, 12, 31)}, {20089, Day(2025, 1, 1)},
        {47540, Day(2100, 2, 28)},  {47541, Day(2100, 3, 1)},   {-135081, Day(1600, 2, 29)},
        {-719162, Day(1, 1, 1)},    {-719468, Day(0, 3, 1)},    {2932896, Day(9999, 12, 31)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateTime::FromDays(c.days), c.date) << c.days;
        EXPECT_EQ(c.date.DaysSinceEpoch(), c.days) << c.date.ToString();
    }
}

TEST(Clock, EveryDayFollowsThePreviousOneAndRoundTrips) {
    // From year -220 to 4160: each day must be the calendar successor of the one before (which, anchored
    // at the epoch, proves FromDays right) and must map back to its number.
    DateTime prev = DateTime::FromDays(-800001);
    for (int64_t d = -800000; d <= 800000; ++d) {
        const DateTime t = DateTime::FromDays(d);
        const bool lastOfMonth = prev.day == DaysInMonth(prev.year, prev.month);
        // December is the one month that changes the year: the comparison adds 1 to it, and 12 %
        // 12 + 1 gives January. Other months keep the year, as in 4 % 12 + 1 = 5.
        DateTime next = lastOfMonth
                            ? DateTime{prev.year + (prev.month == 12), prev.month % 12 + 1, 1, 0, 0, 0}
                            : DateTime{prev.year, prev.month, prev.day + 1, 0, 0, 0};
        ASSERT_EQ(t, next) << d;
        ASSERT_EQ(t.DaysSinceEpoch(), d);
        prev = t;
    }
}

TEST(Clock, OutOfRangeMonthsAndDaysCarryOver) {
    // Month 0 is December of the year before, so month -11 of 2024 is eleven months earlier still,
    // January 2023. Day 0 is the last day of the month before, which is why March 2024 and March
    // 2023 give 29 and 28 February.
    const std::pair<DateTime, DateTime> cases[] = {
        {Day(2024, 13, 1), Day(2025, 1, 1)},  {Day(2024, 0, 1), Day(2023, 12, 1)},
        {Day(2024, -11, 1), Day(2023, 1, 1)}, {Day(2024, 3, 0), Day(2024, 2, 29)},
        {Day(2023, 3, 0), Day(2023, 2, 28)},  {Day(2023, 12, 32), Day(2024, 1, 1)},
        {Day(2023, 1, 366), Day(2024, 1, 1)},
    };
    for (const auto& [raw, normal] : cases)
        EXPECT_EQ(DateTime::FromDays(raw.DaysSinceEpoch()), normal) << raw.ToString();
}

TEST(Clock, ExtremeDayCountsAreClampedNotUndefined) {
    const DateTime far = DateTime::FromDays(std::numeric_limits<int64_t>::max());
    const DateTime early = DateTime::FromDays(std::numeric_limits<int64_t>::min());
    EXPECT_GT(far.year, 1'000'000'000);
    EXPECT_LT(early.year, -1'000'000'000);
    // far belongs to the clamped number, not to the int64 maximum, so it must survive the trip to
    // a day count and back unchanged.
    EXPECT_EQ(DateTime::FromDays(far.DaysSinceEpoch()), far);
}

TEST(Clock, ComparesChronologicallyAndDateDropsTheTime) {
    const DateTime t{2024, 5, 17, 13, 45, 30};
    // The earlier date has the larger month, day and time here, so the comparison passes only if
    // the year decides first. The next lines do the same for month and second.
    EXPECT_LT((DateTime{2023, 12, 31, 23, 59, 59}), t);
    EXPECT_LT((DateTime{2024, 4, 30, 23, 59, 59}), t);
    EXPECT_LT((DateTime{2024, 5, 17, 13, 45, 29}), t);
    EXPECT_GT((DateTime{2024, 5, 17, 14, 0, 0}), t);
    EXPECT_EQ(t.Date(), Day(2024, 5, 17));
    EXPECT_LT(t.Date(), t);
    EXPECT_EQ(t.ToString(), "2024-05-17 13:45:30");
}

TEST(Clock, FixedClockAdvancesDaysKeepingTheTimeOfDay) {
    eng::FixedClock clock({2024, 2, 28, 22, 15, 5});
    clock.AdvanceDays(1);
    EXPECT_EQ(clock.Now(), (DateTime{2024, 2, 29, 22, 15, 5}));
    clock.AdvanceDays(1);
    EXPECT_EQ(clock.Now(), (DateTime{2024, 3, 1, 22, 15, 5}));
    // Going back from 1 March 2024 crosses 29 February, so a full year takes 366 days and not 365.
    clock.AdvanceDays(-366);
    EXPECT_EQ(clock.Now(), (DateTime{2023, 3, 1, 22, 15, 5}));
    clock.Set({2030, 1, 1, 0, 0, 0});
    EXPECT_EQ(clock.Now(), Day(2030, 1, 1));
}

TEST(Clock, CurrentClockCanBeReplacedAndRestored) {
    EXPECT_NE(dynamic_cast<eng::SystemClock*>(&eng::CurrentClock()), nullptr);
    const DateTime now = eng::CurrentClock().Now();
    EXPECT_GE(now.year, 2020);
    EXPECT_TRUE(now.month >= 1 && now.month <= 12 && now.day >= 1 && now.day <= 31) << now.ToString();
    EXPECT_TRUE(now.hour < 24 && now.minute < 60 && now.second < 60) << now.ToString();

    eng::FixedClock fixed({2031, 7, 4, 9, 0, 0});
    eng::SetCurrentClock(&fixed);
    EXPECT_EQ(&eng::CurrentClock(), &fixed);
    fixed.AdvanceDays(2);
    EXPECT_EQ(eng::CurrentClock().Now(), (DateTime{2031, 7, 6, 9, 0, 0}));

    // The current clock was set by address to a local object, so it must be reset before fixed
    // goes out of scope. Null selects the system clock again.
    eng::SetCurrentClock(nullptr);
    EXPECT_NE(dynamic_cast<eng::SystemClock*>(&eng::CurrentClock()), nullptr);
}

}  // namespace
