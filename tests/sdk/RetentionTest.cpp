/*
 * Checks the retention day count, the ad levels taken from it and the ad freeze, using a settable
 * clock and stored preferences. A simulated run renews the process state, sets the time and reads
 * the days; that read compares today's date with the stored one and then stores today's. The count
 * is held for the life of a process, so a test that needs a fresh count must renew the process
 * first.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/storage/Storage.h"
#include "sdk/Retention.h"
#include "sdk/SdkState.h"
#include "sdk/ads/AdSettings.h"
#include "tests/support/SdkFixture.h"

namespace {

using eng::DateTime;
using eng::PlayerPrefs;
using Vellumark::Retention;

class RetentionTest : public test::SdkTest {
protected:
    // One run of the program on `now`: a new process, then the first read of the days.
    int Run(DateTime now) {
        // Without this reset, runs after the first would get the first run's held answer. The
        // clock has to be set before Days, which takes from it both the result and the date it
        // stores.
        Vellumark::SdkState::NewProcess();
        clock().Set(now);
        return Retention::Days();
    }
    std::string Stored() { return PlayerPrefs::GetString(Retention::LAST_LAUNCH_DATE); }
};

TEST_F(RetentionTest, SimulatedRunsCountCalendarDaysSinceThePreviousRun) {
    struct RunCase {
        const char* what;
        std::optional<std::string> storedBefore;  // written before the run; nullopt: as left
        DateTime now;
        int days;
    };
    // The order of the rows matters, since a row with nullopt starts from the date the row before
    // it stored. The fourth run leaves 03/14/2026, so the run on 9 March meets a future date,
    // answers 0 instead of a negative count and stores 03/09/2026; 10 March then gives 1.
    const std::vector<RunCase> runs{
        {"first run", std::nullopt, {2026, 3, 10, 9, 30, 0}, 0},
        {"same day, later", std::nullopt, {2026, 3, 10, 23, 59, 59}, 0},
        {"next day, just after midnight", std::nullopt, {2026, 3, 11, 0, 0, 1}, 1},
        {"three calendar days later", std::nullopt, {2026, 3, 14, 8, 0, 0}, 3},
        {"back in time (stored date in the future)", std::nullopt, {2026, 3, 9, 12, 0, 0}, 0},
        {"after the future date was replaced", std::nullopt, {2026, 3, 10, 12, 0, 0}, 1},
        {"garbage text", "yesterday", {2026, 3, 10, 12, 0, 0}, 0},
        {"month 13", "13/01/2026 00:00:00", {2026, 3, 10, 12, 0, 0}, 0},
        {"February 30", "02/30/2026 00:00:00", {2026, 3, 10, 12, 0, 0}, 0},
        {"hour 24", "03/01/2026 24:00:00", {2026, 3, 10, 12, 0, 0}, 0},
        {"another culture's form", "10.03.2026 00:00:00", {2026, 3, 12, 12, 0, 0}, 0},
        {"unpadded", "3/9/2026 0:00:00", {2026, 3, 12, 12, 0, 0}, 0},
        // 23 hours of wall-clock time across a spring-forward night are still one calendar day.
        {"daylight-saving crossing", "03/08/2026 00:00:00", {2026, 3, 9, 0, 30, 0}, 1},
        {"a year boundary", "12/31/2025 00:00:00", {2026, 1, 1, 0, 0, 0}, 1},
        {"a leap day", "02/28/2028 00:00:00", {2028, 3, 1, 0, 0, 0}, 2},
        {"a stored time of day counts with its date", "03/01/2026 23:59:59", {2026, 3, 2, 0, 0, 0}, 1},
    };
    // Text that can't be read counts as 0 days. The unpadded row is dated to expose a lenient
    // parser: reading it as 9 March would give 3 on 12 March.
    for (const RunCase& r : runs) {
        if (r.storedBefore) PlayerPrefs::SetString(Retention::LAST_LAUNCH_DATE, *r.storedBefore);
        EXPECT_EQ(Run(r.now), r.days) << r.what;
        // Every run stores its own date at midnight, whatever it found.
        EXPECT_EQ(Stored(), Retention::FormatDate(r.now.Date())) << r.what;
    }
}

TEST_F(RetentionTest, ASecondReadInTheSameProcessAnswersTheFirstAndTouchesNothing) {
    PlayerPrefs::SetString(Retention::LAST_LAUNCH_DATE, "03/07/2026 00:00:00");
    EXPECT_EQ(Run({2026, 3, 10, 23, 59, 0}), 3);
    EXPECT_EQ(Stored(), "03/10/2026 00:00:00");
    // This text can't be parsed, so a second computation would show twice: the answer would drop
    // from 3 to 0 and the stored text would be replaced.
    PlayerPrefs::SetString(Retention::LAST_LAUNCH_DATE, "changed");
    clock().Set({2026, 3, 11, 0, 5, 0});  // midnight has passed
    EXPECT_EQ(Retention::Days(), 3);
    EXPECT_EQ(Stored(), "changed");
}

TEST_F(RetentionTest, TheDateTextHasOneFixedFormReadBackAsWritten) {
    EXPECT_EQ(Retention::FormatDate({2026, 3, 9, 0, 0, 0}), "03/09/2026 00:00:00");
    EXPECT_EQ(Retention::FormatDate({987, 12, 31, 23, 5, 7}), "12/31/0987 23:05:07");
    // The round trip covers a leap day and the years 1 and 9999, where four-digit padding and the
    // range limits matter.
    for (const DateTime d : {DateTime{2026, 3, 9, 0, 0, 0}, DateTime{2024, 2, 29, 23, 59, 59},
                             DateTime{1, 1, 1, 0, 0, 0}, DateTime{9999, 12, 31, 12, 0, 0}})
        EXPECT_EQ(Retention::ParseDate(Retention::FormatDate(d)), d) << d.ToString();
    // One departure from the form is enough for nullopt: a missing time, a trailing space, a zero
    // month, day or year, 29 February in a common year, a minute or second of 60, or a sign in a
    // digit's place.
    for (const char* bad :
         {"", "03/09/2026", "03/09/2026 00:00:00 ", "03-09-2026 00:00:00", "00/09/2026 00:00:00",
          "03/00/2026 00:00:00", "02/29/2026 00:00:00", "03/09/0000 00:00:00", "03/09/2026 00:60:00",
          "03/09/2026 00:00:60", "+3/09/2026 00:00:00"})
        EXPECT_EQ(Retention::ParseDate(bad), std::nullopt) << bad;
}

TEST_F(RetentionTest, AdSettingsInitializeTakesItsLevelsFromTheDays) {
    struct Case {
        int daysAgo;
        Vellumark::AdUnitLevel level;
    };
    for (const Case c : {Case{0, Vellumark::AdUnitLevel::Default}, Case{1, Vellumark::AdUnitLevel::Default},
                         Case{2, Vellumark::AdUnitLevel::Backup}, Case{30, Vellumark::AdUnitLevel::Backup}}) {
        Vellumark::SdkState::NewProcess();
        const DateTime today{2026, 3, 10, 9, 0, 0};
        // The date is counted back in whole days, so 2 days before 10 March stores 8 March and the
        // count comes out as 2, the first value that gives Backup.
        PlayerPrefs::SetString(Retention::LAST_LAUNCH_DATE,
                               Retention::FormatDate(DateTime::FromDays(today.DaysSinceEpoch() - c.daysAgo)));
        clock().Set(today);
        Vellumark::AdSettings s;
        s.AOS_RV_AdUnitID = "m";
        s.AOS_RV_Backup_AdUnitID = "b";
        s.Initialize();
        EXPECT_EQ(s.rewardedAdUnitLevel, c.level) << c.daysAgo;
        // The levels pick the ids crosswise when both are set: Default uses the backup id "b", and
        // Backup uses the main id "m".
        EXPECT_EQ(s.rewardedAdUnitId(), c.level == Vellumark::AdUnitLevel::Backup ? "m" : "b") << c.daysAgo;
    }
}

TEST_F(RetentionTest, FreezeAdsLastsADayAndAnUnreadableTimeWarnsAndIsDeleted) {
    AddSettings();
    using Vellumark::FreezeAds;
    // With no time stored, the check answers false and still logs the warning, with nothing after
    // the colon.
    EXPECT_FALSE(FreezeAds::isFrozen());
    EXPECT_EQ(log().Count(eng::LogChannel::Warning, "[CORVESSA][WARN] Failed to parse freeze time: "), 1);
    clock().Set({2026, 3, 10, 9, 30, 0});
    FreezeAds::BeginFreeze();
    // The stored value is the end of the freeze, one day after the clock's time, not its start.
    EXPECT_EQ(PlayerPrefs::GetString(FreezeAds::FREEZE_ADS_TIMESTAMP), "03/11/2026 09:30:00");
    clock().Set({2026, 3, 11, 9, 29, 59});
    EXPECT_TRUE(FreezeAds::isFrozen());
    // The end is exclusive: one second earlier the ads are still frozen, at the stored moment they
    // no longer are.
    clock().Set({2026, 3, 11, 9, 30, 0});
    EXPECT_FALSE(FreezeAds::isFrozen());
    PlayerPrefs::SetString(FreezeAds::FREEZE_ADS_TIMESTAMP, "soon");
    EXPECT_FALSE(FreezeAds::isFrozen());
    EXPECT_EQ(log().Count(eng::LogChannel::Warning, "[CORVESSA][WARN] Failed to parse freeze time: soon"), 1);
    EXPECT_FALSE(PlayerPrefs::HasKey(FreezeAds::FREEZE_ADS_TIMESTAMP));
}

}  // namespace
