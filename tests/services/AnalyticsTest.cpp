#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "engine/core/Journal.h"
#include "services/Analytics.h"
#include "services/Attribution.h"
#include "services/StandIns.h"

namespace {

using svc::Analytics;
using svc::DependencyStatus;

class AnalyticsTest : public ::testing::Test {
protected:
    void SetUp() override {
        svc::StandIns::ResetAll();
        eng::Journal::Clear();
    }
    // A script or hold left behind would change the answers that a later suite in the same process
    // gets.
    void TearDown() override { svc::StandIns::ResetAll(); }
};

TEST_F(AnalyticsTest, TheCheckAnswersOnAWorkerThreadWithTheScriptedStatus) {
    struct Case {
        const char* scripted;  // nullptr: the default
        DependencyStatus status;
    };
    for (const Case c : {Case{nullptr, DependencyStatus::Available},
                         Case{"UnavailableMissing", DependencyStatus::UnavailableMissing},
                         Case{"no such status", DependencyStatus::UnavailableOther}}) {
        // A script that names no status is still taken, and the check then reports
        // UnavailableOther.
        if (c.scripted) svc::StandIns::Script(svc::Sdk::Analytics, Analytics::kCheckCall, c.scripted);
        std::thread::id answeredOn;
        // The third case expects this same starting value, so there it is the thread id checks
        // that prove the callback ran.
        DependencyStatus got = DependencyStatus::UnavailableOther;
        Analytics::CheckAndFixDependenciesAsync([&](DependencyStatus s) {
            answeredOn = std::this_thread::get_id();
            got = s;
        });
        // The callback writes to locals by reference, so the wait must come before they are read
        // and before they go out of scope.
        Analytics::WaitForWorkers();
        EXPECT_NE(answeredOn, std::this_thread::get_id());
        // A default-constructed id stands for no thread, so this fails if the callback was not
        // called.
        EXPECT_NE(answeredOn, std::thread::id());
        EXPECT_EQ(got, c.status);
    }
    auto calls = eng::Journal::Entries("analytics");
    // There is no reset between the rounds, and each writes a call and then an answer: calls at 0,
    // 2 and 4, answers at 1, 3 and 5.
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0].dump(), R"({"call":"CheckAndFixDependencies"})");
    EXPECT_EQ(calls[1].dump(), R"({"answer":"CheckAndFixDependencies","status":"Available"})");
    EXPECT_EQ(calls[3]["status"], "UnavailableMissing");
    EXPECT_EQ(Analytics::finishedChecks(), 3);
}

TEST_F(AnalyticsTest, AHeldCheckAnswersOnlyOnceScriptedAndAThrowingContinuationIsContained) {
    svc::StandIns::Hold(svc::Sdk::Analytics, Analytics::kCheckCall);
    std::atomic<int> calls{0};
    Analytics::CheckAndFixDependenciesAsync([&](DependencyStatus) {
        ++calls;
        throw std::runtime_error("handler fault");
    });
    // Returns although the check is still unanswered: a held check does not block the wait.
    Analytics::WaitForWorkers();
    EXPECT_EQ(calls, 0);
    svc::StandIns::Script(svc::Sdk::Analytics, Analytics::kCheckCall, "Available");
    Analytics::WaitForWorkers();
    EXPECT_EQ(calls, 1);
    // The check counts as finished even though its continuation threw.
    EXPECT_EQ(Analytics::finishedChecks(), 1);
}

TEST_F(AnalyticsTest, EventsKeepTheirParameterOrderAndABareEventHasNoList) {
    Analytics::LogEvent("LV", {{"Bullet_LV", "LV_3"}, {"def_Bullet_LV", "LV_1"}, {"A", ""}});
    Analytics::LogEvent("bare");
    Analytics::LogEvent("empty", {});
    auto calls = eng::Journal::Entries("analytics");
    ASSERT_EQ(calls.size(), 3u);
    // Parameters are recorded as an array of pairs, since a JSON object would sort its keys and
    // lose the order given.
    EXPECT_EQ(
        calls[0].dump(),
        R"({"call":"LogEvent","name":"LV","parameters":[["Bullet_LV","LV_3"],["def_Bullet_LV","LV_1"],["A",""]]})");
    EXPECT_EQ(calls[1].dump(), R"({"call":"LogEvent","name":"bare"})");
    EXPECT_EQ(calls[2].dump(), R"({"call":"LogEvent","name":"empty","parameters":[]})");
}

TEST_F(AnalyticsTest, AttributionRecordsThatKeysWereGivenButNeverTheirText) {
    svc::Attribution::Event("early");
    svc::Attribution::Init("apikey_0123abcd", "0123456789abcdef0123456789abcdef");
    svc::Attribution::RegisterForAdNetworkAttribution();
    svc::Attribution::Event("Stage_10");
    svc::AdRevenueRecord r{"Mediator", "USD", 0.25, "unit", "net", "place", std::nullopt, "REWARDED"};
    svc::Attribution::AdRevenue(r);
    r.placementId = "pid";
    svc::Attribution::AdRevenue(r);
    svc::Attribution::Init("", "");
    auto calls = eng::Journal::Entries("attribution");
    ASSERT_EQ(calls.size(), 7u);
    EXPECT_EQ(calls[0].dump(), R"({"call":"Event","initialized":false,"name":"early"})");
    EXPECT_EQ(calls[1].dump(), R"({"apiKeyGiven":true,"call":"Init","secretGiven":true})");
    EXPECT_EQ(calls[2].dump(), R"({"call":"RegisterForAdNetworkAttribution"})");
    EXPECT_EQ(calls[3]["initialized"], true);
    // An unset optional leaves its key out altogether instead of recording null.
    EXPECT_FALSE(calls[4].contains("placementId"));
    EXPECT_EQ(calls[4]["adType"], "REWARDED");
    EXPECT_EQ(calls[5]["placementId"], "pid");
    EXPECT_EQ(calls[6].dump(), R"({"apiKeyGiven":false,"call":"Init","secretGiven":false})");
    for (const auto& entry : eng::Journal::Entries()) {
        EXPECT_EQ(entry.data.dump().find("apikey_0123abcd"), std::string::npos);
        // Searches for half of the secret only, so a shortened copy would be found too.
        EXPECT_EQ(entry.data.dump().find("0123456789abcdef"), std::string::npos);
    }
}

}  // namespace
