// The SDK's start on the authored Game scene, in process: the analytics check made before the scene
// loads, answered on a worker, and what the tracker then sends.
#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/data/Data.h"
#include "framework/GameKinds.h"
#include "sdk/CorvessaSettings.h"
#include "sdk/Sdk.h"
#include "sdk/events/EventTracker.h"
#include "services/Analytics.h"
#include "services/StandIns.h"
#include "tests/support/SdkFixture.h"

namespace {

using nlohmann::json;

class SdkStartRoadTest : public test::SdkTest {
protected:
    void SetUp() override {
        RegisterGameKinds();
        Vellumark::RegisterSdk();
        engine().Service<eng::Assets>().SetRoot(MS_ASSETS_DIR);
        ASSERT_TRUE(eng::RegisterSceneFiles(engine(), MS_ASSETS_DIR));
    }
    // Flattens the recorded analytics traffic to one line per entry. An entry with "call" is an
    // outgoing call, any other is an answer and must have a "status". Parameters are left out, so
    // a test that cares about them has to read the raw entries.
    std::vector<std::string> AnalyticsSummary() {
        std::vector<std::string> out;
        for (auto& c : Calls("analytics")) {
            std::string line = c.contains("call") ? c["call"].get<std::string>()
                                                  : "answer " + c["status"].get<std::string>();
            if (c.contains("name")) line += " " + c["name"].get<std::string>();
            out.push_back(line);
        }
        return out;
    }
};

TEST_F(SdkStartRoadTest, TheCheckIsAskedBeforeTheSceneAndItsAnswerOpensTheApp) {
    // The answer lands before the scene loads, so the first launch's stage-0 report goes out.
    svc::Analytics::SetWaitForAnswers(true);
    ASSERT_TRUE(engine().Boot("Game"));
    Step(10);
    EXPECT_TRUE(Vellumark::EventTracker::IsReady());
    Vellumark::EventTracker::ClearStage(3, "Stage");
    // The first Clear comes from the start-up itself and the second from the ClearStage call
    // above. They are entries 4 and 5, which the parameter checks below index, so a change to this
    // sequence shifts those too.
    EXPECT_EQ(AnalyticsSummary(),
              (std::vector<std::string>{"CheckAndFixDependencies", "answer Available", "DefaultInstance",
                                        "LogEvent app_open", "LogEvent Clear", "LogEvent Clear"}));
    auto calls = Calls("analytics");
    EXPECT_EQ(calls[4]["parameters"], json::parse(R"([["Stage", "Stage 000"]])"));
    EXPECT_EQ(calls[5]["parameters"], json::parse(R"([["Stage", "Stage 003"]])"));
    // The shipped settings were found where the lookup asks first, silently.
    EXPECT_NE(Vellumark::CorvessaSettings::Instance(), nullptr);
    EXPECT_EQ(log().CountContaining("CORVESSA"), 0);
    EXPECT_EQ(log().CountContaining("NOT found"), 0);
}

TEST_F(SdkStartRoadTest, AnAnswerAfterTheSceneStartedLosesTheFirstLaunchReport) {
    // The hold must be in place before Boot, which starts the check; otherwise the worker could
    // answer before the scene does its first report.
    svc::StandIns::Hold(svc::Sdk::Analytics, svc::Analytics::kCheckCall);
    ASSERT_TRUE(engine().Boot("Game"));
    Step(10);
    EXPECT_FALSE(Vellumark::EventTracker::IsReady());
    // Scripting the answer lets the held check finish. Waiting for the worker and then stepping
    // gives the engine frames in which to take up the result before readiness is read.
    svc::StandIns::Script(svc::Sdk::Analytics, svc::Analytics::kCheckCall, "Available");
    svc::Analytics::WaitForWorkers();
    Step(10);
    EXPECT_TRUE(Vellumark::EventTracker::IsReady());
    // The late answer still opens the app, but there is no Clear entry: the stage-0 report made
    // while the tracker was not ready is not sent afterwards.
    EXPECT_EQ(AnalyticsSummary(), (std::vector<std::string>{"CheckAndFixDependencies", "answer Available",
                                                            "DefaultInstance", "LogEvent app_open"}));
}

TEST_F(SdkStartRoadTest, AFailedCheckLeavesTheGameRunningWithoutAnalytics) {
    svc::StandIns::Script(svc::Sdk::Analytics, svc::Analytics::kCheckCall, "UnavailableUpdateRequired");
    ASSERT_TRUE(engine().Boot("Game"));
    svc::Analytics::WaitForWorkers();
    Step(10);
    Vellumark::EventTracker::ClearStage(20, "Stage");
    EXPECT_FALSE(Vellumark::EventTracker::IsReady());
    // Neither DefaultInstance nor any LogEvent follows the failed answer, so the ClearStage call
    // above reached analytics with nothing.
    EXPECT_EQ(AnalyticsSummary(),
              (std::vector<std::string>{"CheckAndFixDependencies", "answer UnavailableUpdateRequired"}));
    EXPECT_EQ(log().Count(
                  eng::LogChannel::Error,
                  "[CORVESSA][ERROR] Could not resolve all Firebase dependencies: UnavailableUpdateRequired"),
              1);
    // Attribution still gets the stage event (after the start-up's Init and registration).
    std::vector<json> events;
    // The default value lets entries without a "call" pass through the filter unharmed.
    for (const auto& c : Calls("attribution"))
        if (c.value("call", "") == "Event") events.push_back(c);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["name"], "Stage_20");
}

}  // namespace
