/*
 * Checks how EventTracker turns game progress into two outgoing streams: analytics events, which
 * need a successful dependency check, and attribution milestones, which do not. Start scripts the
 * check's answer, runs the start hook and waits for the workers, so readiness is settled by the
 * time it returns. The tests then call the tracker's static methods and compare them with the
 * recorded calls, which Events and Milestones narrow to one stream each.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/core/Journal.h"
#include "sdk/events/EventTracker.h"
#include "services/Analytics.h"
#include "services/StandIns.h"
#include "tests/support/SdkFixture.h"

namespace {

using nlohmann::json;
using Vellumark::EventParameters;
using Vellumark::EventTracker;

class EventTrackerTest : public test::SdkTest {
protected:
    // The start hook with the check answered `status`, waited for.
    void Start(const char* status = "Available") {
        // The answer has to be scripted before the hook runs, because the hook sets off the check.
        // The wait afterwards keeps the assertions from racing the worker.
        svc::StandIns::Script(svc::Sdk::Analytics, svc::Analytics::kCheckCall, status);
        EventTracker::AfterAssembliesLoaded();
        svc::Analytics::WaitForWorkers();
    }
    // The analytics events sent (LogEvent calls), as their JSON.
    static std::vector<json> Events() {
        std::vector<json> out;
        // Answer records have an "answer" key and no "call", so the lookup falls back to an empty
        // string and skips them.
        for (auto& c : Calls("analytics"))
            if (c.value("call", "") == "LogEvent") out.push_back(c);
        return out;
    }
    static std::vector<std::string> Milestones() {
        std::vector<std::string> out;
        for (auto& c : Calls("attribution"))
            if (c.value("call", "") == "Event") out.push_back(c["name"]);
        return out;
    }
};

TEST_F(EventTrackerTest, StageValuesPadToThreeDigitsAfterTheSign) {
    struct Case {
        int stage;
        const char* value;
    };
    // The sign stays outside the padding, so -5 becomes -005, and numbers longer than three digits
    // are not cut. INT_MIN is the one int whose negation overflows, so its digits must come out
    // right without negating it as an int.
    const std::vector<Case> cases{
        {7, "Stage 007"},
        {5, "Stage 005"},
        {0, "Stage 000"},
        {100, "Stage 100"},
        {1234, "Stage 1234"},
        {-5, "Stage -005"},
        {-99, "Stage -099"},
        {-1234, "Stage -1234"},
        {INT_MAX, "Stage 2147483647"},
        {INT_MIN, "Stage -2147483648"},
    };
    for (const Case& c : cases) EXPECT_EQ(EventTracker::StageValue(c.stage, "Stage"), c.value) << c.stage;
    // The separating space is written even for an empty label.
    EXPECT_EQ(EventTracker::StageValue(3, ""), " 003");
}

TEST_F(EventTrackerTest, OnlyStages10And20And30SendTheMilestoneReadyOrNot) {
    // The neighbours 9, 11 and 31, the further ten 40 and the negatives show that the match is on
    // exact values, not on multiples of ten or on magnitude.
    const std::vector<int> stages{0, 9, 10, 11, 20, 30, 31, 40, -10, -20};
    for (int s : stages) EventTracker::ClearStage(s, "Stage");
    EXPECT_EQ(Milestones(), (std::vector<std::string>{"Stage_10", "Stage_20", "Stage_30"}));
    EXPECT_TRUE(Events().empty()) << "not ready: no analytics event";

    // Drops the first round's milestones; otherwise the second comparison would see six.
    eng::Journal::Clear();
    Start();
    for (int s : stages) EventTracker::ClearStage(s, "Stage");
    EXPECT_EQ(Milestones(), (std::vector<std::string>{"Stage_10", "Stage_20", "Stage_30"}));
    // Ten stages make 11 events. Stages 10, 20 and 30 send their Clear event as well as the
    // milestone.
    EXPECT_EQ(Events().size(), 1 + stages.size()) << "app-open, then one Clear per stage";
}

TEST_F(EventTrackerTest, ATrackerWhoseStartNeverRanSendsNothing) {
    EventTracker::ClearStage(5, "Stage");
    EventTracker::TryStage(5, "Stage");
    EventTracker::LogCustomEvent("RV", EventParameters{{"RV_Type", "Gift"}});
    EventTracker::LogCustomEvent("bare", std::nullopt);
    EXPECT_FALSE(EventTracker::IsReady());
    EXPECT_TRUE(Calls("analytics").empty());
    EXPECT_TRUE(log().Entries().empty()) << "dropped silently";
}

TEST_F(EventTrackerTest, ASuccessfulCheckSendsAppOpenOnceThenEventsWithOrderedParameters) {
    Start();
    ASSERT_TRUE(EventTracker::IsReady());
    EventTracker::ClearStage(5, "Stage");
    EventTracker::ClearStage(100, "Stage");
    EventTracker::TryStage(7, "Level");
    // No parameters and an empty set are kept apart: nullopt leaves out the "parameters" key, an
    // empty set sends an empty array.
    EventTracker::LogCustomEvent("quest", std::nullopt);
    EventTracker::LogCustomEvent("LV", EventParameters{});
    // These names are not in alphabetical order, so a sorting container on the way would change
    // the dump.
    EventTracker::LogCustomEvent("LV", EventParameters{{"def_Bullet_LV", "LV_2"}, {"Bullet_LV", "LV_5"}});
    auto calls = Calls("analytics");
    // Guards the three index reads below, which fix the order: the check is asked, it answers, and
    // only then is the default instance fetched.
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], json({{"call", "CheckAndFixDependencies"}}));
    EXPECT_EQ(calls[1], json({{"answer", "CheckAndFixDependencies"}, {"status", "Available"}}));
    EXPECT_EQ(calls[2], json({{"call", "DefaultInstance"}}));
    std::vector<std::string> events;
    for (auto& e : Events()) events.push_back(e.dump());
    EXPECT_EQ(
        events,
        (std::vector<std::string>{
            R"({"call":"LogEvent","name":"app_open"})",
            R"({"call":"LogEvent","name":"Clear","parameters":[["Stage","Stage 005"]]})",
            R"({"call":"LogEvent","name":"Clear","parameters":[["Stage","Stage 100"]]})",
            R"({"call":"LogEvent","name":"Try","parameters":[["Level","Level 007"]]})",
            R"({"call":"LogEvent","name":"quest"})",
            R"({"call":"LogEvent","name":"LV","parameters":[]})",
            R"({"call":"LogEvent","name":"LV","parameters":[["def_Bullet_LV","LV_2"],["Bullet_LV","LV_5"]]})",
        }));
    EXPECT_TRUE(Milestones().empty()) << "TryStage and stage 5 send none";
}

TEST_F(EventTrackerTest, AFailedCheckLogsTheStatusOnceAndDropsEveryAnalyticsEvent) {
    AddSettings();
    Start("UnavailableMissing");
    EXPECT_FALSE(EventTracker::IsReady());
    EXPECT_EQ(
        log().Count(eng::LogChannel::Error,
                    "[CORVESSA][ERROR] Could not resolve all Firebase dependencies: UnavailableMissing"),
        1);
    // Stage 10 feeds both streams, so one call shows the milestone going out while its Clear event
    // is dropped.
    EventTracker::ClearStage(10, "Stage");
    EventTracker::LogCustomEvent("RV", EventParameters{{"RV_Type", "x"}});
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(Milestones(), (std::vector<std::string>{"Stage_10"}));
    for (auto& c : Calls("analytics")) EXPECT_NE(c.value("call", ""), "DefaultInstance");
}

TEST_F(EventTrackerTest, TheFailureLineFollowsTheLevelCachedOnTheMainThread) {
    // The lookup has to come before Start, because the failure line goes by the level cached then.
    // None suppresses the line that a failed check otherwise logs.
    AddSettings("CorvessaSettings", Vellumark::LogLevel::None);
    Vellumark::CorvessaSettings::Instance();  // a main-thread lookup caches None
    Start("UnavailableDisabled");
    EXPECT_EQ(log().CountContaining("Could not resolve"), 0);
}

TEST_F(EventTrackerTest, EventsBeforeTheAnswerAreLostNotQueued) {
    // With the check held there is no answer, so the wait returns while the tracker is still not
    // ready.
    svc::StandIns::Hold(svc::Sdk::Analytics, svc::Analytics::kCheckCall);
    EventTracker::AfterAssembliesLoaded();
    svc::Analytics::WaitForWorkers();
    EXPECT_FALSE(EventTracker::IsReady());
    EventTracker::ClearStage(0, "Stage");  // the first launch's stage-0 report, sent too early
    // Scripting an answer lets the held check finish, and the second wait covers the work that
    // makes the tracker ready.
    svc::StandIns::Script(svc::Sdk::Analytics, svc::Analytics::kCheckCall, "Available");
    svc::Analytics::WaitForWorkers();
    EXPECT_TRUE(EventTracker::IsReady());
    std::vector<std::string> names;
    for (auto& e : Events()) names.push_back(e["name"]);
    EXPECT_EQ(names, (std::vector<std::string>{"app_open"}));
}

}  // namespace
