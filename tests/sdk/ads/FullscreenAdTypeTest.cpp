// The interstitial and the rewarded ad: loads and the retry ladder, the level change at Default, the
// interval cap, the show paths, the pre-bid, and disposal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Journal.h"
#include "engine/world/Engine.h"
#include "sdk/SdkState.h"
#include "sdk/ads/AdSettings.h"
#include "sdk/ads/AdsManager.h"
#include "sdk/ads/FullscreenAdType.h"
#include "sdk/ads/Interstitial.h"
#include "sdk/ads/Rewarded.h"
#include "services/Mediation.h"
#include "tests/sdk/ads/AdsFixture.h"

namespace {

using Vellumark::AdsManager;
using Vellumark::AdType;
using Vellumark::AdUnitLevel;
using Vellumark::FullscreenAdType;
using Vellumark::Interstitial;
using Vellumark::Rewarded;

class FullscreenAdTypeTest : public test::AdsTest {
protected:
    // The real times of the load calls of one id.
    std::vector<double> loadTimes;
    int sink = 0;

    FullscreenAdTypeTest() {
        ads().adInitializationDelay = 0;
        eng::Journal::SetSink([this](std::string_view channel, const nlohmann::json& data) {
            if (channel == "mediation" && data.contains("call") && data["call"] == "LoadInterstitial" &&
                !data.contains("ignored"))
                loadTimes.push_back(engine().time().unscaledTime);
        });
    }
    ~FullscreenAdTypeTest() override { eng::Journal::SetSink({}); }

    void StepFor(double seconds) {
        for (int i = 0, n = static_cast<int>(seconds * 4 + 0.5); i < n; ++i) engine().Step(0.25);
    }
    // The load calls of the journal for one format, as their ids.
    static std::vector<std::string> Loads(const std::string& call) {
        std::vector<std::string> out;
        for (const auto& e : Calls())
            if (e.contains("call") && e["call"] == call && !e.contains("ignored"))
                out.push_back(e["adUnitId"].get<std::string>());
        return out;
    }
};

TEST_F(FullscreenAdTypeTest, FailedLoadsAtBackupRetryAfter25_50_75_75SecondsAndASuccessResetsTheLadder) {
    InitializeIds(5);  // Backup
    for (int i = 0; i < 4; ++i) Answer("LoadInterstitial", "NoFill");
    Answer("LoadInterstitial", "Loaded");
    Answer("LoadInterstitial", "NetworkError");
    AdsManager::Initialize(AdType::Interstitial);
    auto ad = AdsManager::interstitial();
    ASSERT_TRUE(ad);
    StepFor(0.25);
    EXPECT_EQ(ad->retryAttempt(), 1);
    StepFor(25 + 50 + 75 + 75 + 1);
    EXPECT_EQ(ad->retryAttempt(), 0);  // the fifth load succeeded

    std::vector<double> gaps;
    for (size_t i = 1; i < loadTimes.size(); ++i) gaps.push_back(loadTimes[i] - loadTimes[i - 1]);
    ASSERT_EQ(gaps.size(), 4u);
    // Each answer arrives one frame (0.25 s) after its load; the wait starts there.
    EXPECT_EQ(gaps, (std::vector<double>{25.25, 50.25, 75.25, 75.25}));

    // The next failure (after a show and close) waits 25 s again.
    ads().interstitialInterval = 0;
    EXPECT_TRUE(AdsManager::ShowInterstitial());
    StepFor(0.25);  // closed: a new load, which fails
    StepFor(0.25);
    EXPECT_EQ(ad->retryAttempt(), 1);
    const double failedAt = loadTimes.back();
    StepFor(26);
    EXPECT_EQ(loadTimes.back() - failedAt, 25.25);
    EXPECT_EQ(Loads("LoadInterstitial"), std::vector<std::string>(7, "is-main"));
}

TEST_F(FullscreenAdTypeTest, TheDelayedReloadCountsRealTimeAndOutlivesItsObject) {
    InitializeIds(5);
    Answer("LoadRewarded", "NoFill");
    AdsManager::Initialize(AdType::Rewarded);
    engine().SetTimeScale(0);
    StepFor(0.25);
    // Disposed before the reload: the reload still loads the format's current id.
    AdsManager::DisableRewarded();
    ClearCalls();
    StepFor(25.25);
    EXPECT_EQ(Loads("LoadRewarded"), (std::vector<std::string>{"rv-main"}));
}

TEST_F(FullscreenAdTypeTest, AFailureAtDefaultReplacesTheObjectAtOnceWithOneAtBackup) {
    EnableHeaderBidding();
    Answer("LoadInterstitial", "NoFill");
    AdsManager::Initialize(AdType::Interstitial);
    auto first = AdsManager::interstitial();
    StepFor(0.25);  // the bid answers; the load goes out
    StepFor(0.25);  // the load fails: replaced within this frame
    auto second = AdsManager::interstitial();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->IsDisposed());
    EXPECT_EQ(second->retryAttempt(), 0);
    EXPECT_EQ(second->lastInterstitialTimestamp(), 0);
    EXPECT_EQ(ads().interstitialAdUnitLevel, AdUnitLevel::Backup);
    // A second pre-bid, then the main id.
    EXPECT_EQ(Count(svc::Sdk::HeaderBidding, "RequestVideoBid"), 2);
    StepFor(0.25);
    EXPECT_EQ(Loads("LoadInterstitial"), (std::vector<std::string>{"is-backup", "is-main"}));
    EXPECT_EQ(svc::Mediation::LocalExtra("is-main", "amazon_ad_response")["slotId"], "aps-is");
}

TEST_F(FullscreenAdTypeTest, AFailureAtDefaultWithAnEmptyMainIdLeavesNoObject) {
    ads().AOS_RV_AdUnitID = "";
    InitializeIds(0);
    Answer("LoadRewarded", "NoFill");
    AdsManager::Initialize(AdType::Rewarded);
    ASSERT_TRUE(AdsManager::rewarded());
    StepFor(0.25);
    EXPECT_FALSE(AdsManager::rewarded());
    EXPECT_EQ(Count("[CORVESSA][INFO] Skipping rewarded initialization"), 1);
}

TEST_F(FullscreenAdTypeTest, TheIntervalCapsInterstitialShowsOnTheRealTimeClock) {
    struct Case {
        double closedAt;    // -1: none closed yet
        double rewardedAt;  // a rewarded ad closed then (-1: none)
        bool resetTimer;
        double showAt;
        bool shown;
    };
    const std::vector<Case> cases{
        {-1, -1, true, 20, false},    {-1, -1, true, 30, true},       {100, -1, true, 129.5, false},
        {100, -1, true, 130, true},   {100, 120, true, 149.5, false}, {100, 120, true, 150, true},
        {100, 120, false, 130, true},
    };
    for (const Case& c : cases) {
        // A new app run for each case: the interval counts from the app's start.
        Vellumark::SdkState::NewProcess();
        eng::Engine run;
        run.Service<eng::Assets>().AddAt(typeid(Vellumark::CorvessaSettings), "CorvessaSettings",
                                         settingsPtr());
        run.SetTimeScale(0);  // the interval counts real time
        ads().resetTimerOnRewarded = c.resetTimer;
        InitializeIds(5);
        AdsManager::Initialize(AdType::Interstitial | AdType::Rewarded);
        auto at = [&](double t) {
            while (run.time().unscaledTime < t) run.Step(0.25);
        };
        if (c.closedAt >= 0) {
            at(c.closedAt);
            svc::Mediation::Events().InterstitialHidden.Raise("is-main", {});
        }
        if (c.rewardedAt >= 0) {
            at(c.rewardedAt);
            svc::Mediation::Events().RewardedHidden.Raise("rv-main", {});
        }
        at(c.showAt);
        const size_t from = LineCount();
        const std::string what = std::to_string(c.closedAt) + "/" + std::to_string(c.rewardedAt) + " at " +
                                 std::to_string(c.showAt) + (c.resetTimer ? "" : " without reset");
        EXPECT_EQ(AdsManager::ShowInterstitial(), c.shown) << what;
        const auto lines = LinesFrom(from);
        ASSERT_FALSE(lines.empty()) << what;
        if (!c.shown) {
            ASSERT_EQ(lines.size(), 1u) << what;
            EXPECT_EQ(
                lines[0].rfind("[CORVESSA][INFO] You are trying to show interstitial ad too frequently.\n"
                               "Please wait ",
                               0),
                0u)
                << lines[0];
            EXPECT_NE(lines[0].find(" seconds before showing another Interstitial"), std::string::npos);
            EXPECT_EQ(Count(svc::Sdk::Mediation, "ShowInterstitial"), 0) << what;
        } else {
            EXPECT_EQ(lines.back(), "[CORVESSA][INFO] Show Interstitial") << what;
        }
        ClearCalls();
    }
}

TEST_F(FullscreenAdTypeTest, TheFrequencyLineNamesTheSecondsLeftAsAFloat) {
    InitializeIds(5);
    AdsManager::Initialize(AdType::Interstitial);
    for (int i = 0; i < 80; ++i) engine().Step(0.25);  // 20 s
    const size_t from = LineCount();
    EXPECT_FALSE(AdsManager::ShowInterstitial());
    EXPECT_EQ(
        LinesFrom(from).at(0),
        "[CORVESSA][INFO] You are trying to show interstitial ad too frequently.\nPlease wait 10 seconds "
        "before showing another Interstitial");
    EXPECT_FLOAT_EQ(AdsManager::GetTimeUntilNextInterstitial(), 10.0f);
}

TEST_F(FullscreenAdTypeTest, ShowPathsAskForALoadOnlyWhenNothingIsReady) {
    InitializeIds(5);
    ads().interstitialInterval = 0;
    svc::StandIns::Hold(svc::Sdk::Mediation, "LoadInterstitial");
    AdsManager::Initialize(AdType::Interstitial);
    ClearCalls();
    // Not ready: the line, a load request (ignored by the SDK while the first is in flight), false.
    EXPECT_FALSE(AdsManager::ShowInterstitial());
    EXPECT_EQ(Count("[CORVESSA][INFO] Interstitial ad is not loaded yet"), 1);
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"LoadInterstitial"}));
    Answer("LoadInterstitial", "Loaded");
    StepFor(0.25);
    ClearCalls();
    // Ready: the show, and no further load until it closes.
    int before = 0, after = 0;
    AdsManager::OnBeforeInterstitial().Add("b", [&] { ++before; });
    AdsManager::OnAfterInterstitial().Add("a", [&] {
        EXPECT_EQ(before, 1);
        ++after;
    });
    Answer("ShowInterstitial", "DisplayFailed");
    EXPECT_TRUE(AdsManager::ShowInterstitial());
    EXPECT_EQ(CallNames(), (std::vector<std::string>{"ShowInterstitial"}));
    StepFor(0.25);
    // A display failure: after-show after before-show, a new load, and the timer left alone.
    EXPECT_EQ(after, 1);
    EXPECT_EQ(Loads("LoadInterstitial").size(), 1u);
    EXPECT_EQ(AdsManager::interstitial()->lastInterstitialTimestamp(), 0);
}

TEST_F(FullscreenAdTypeTest, ARewardedCloseAndItsRewardRestartTheIntervalWhenResetIsOn) {
    InitializeIds(5);
    AdsManager::Initialize(AdType::All);
    StepFor(50);
    EXPECT_TRUE(AdsManager::ShowRewarded([] {}));
    StepFor(0.25);
    EXPECT_EQ(AdsManager::interstitial()->lastInterstitialTimestamp(), 50.25f);
    EXPECT_FALSE(AdsManager::ShowInterstitial());
}

TEST_F(FullscreenAdTypeTest, DisposeReturnsEverySubscriberCountToItsValueBeforeCreation) {
    auto& ev = svc::Mediation::Events();
    const size_t before = ev.HandlerCount();
    for (bool reset : {true, false}) {
        ads().resetTimerOnRewarded = reset;
        auto inter = Interstitial::Create();
        EXPECT_EQ(ev.HandlerCount(), before + (reset ? 7u : 5u));
        EXPECT_EQ(ev.InterstitialHidden.Count(), 2u);
        inter->Dispose();
        EXPECT_EQ(ev.HandlerCount(), before);
        EXPECT_EQ(Count("[CORVESSA][INFO] Disposing Interstitial Ad"), reset ? 1 : 2);
    }
    auto rewarded = Rewarded::Create();
    EXPECT_EQ(ev.HandlerCount(), before + 6u);
    rewarded->Dispose();
    EXPECT_EQ(ev.HandlerCount(), before);
    // The facade's own forwarding goes with DisableRewarded.
    AdsManager::Initialize(AdType::All);
    AdsManager::DisableAdType(AdType::All);
    EXPECT_EQ(ev.HandlerCount(), before);
}

TEST_F(FullscreenAdTypeTest, AHandlerThatReplacesItsOwnObjectFinishesOnALiveOneAndTheNextHandlersSkipIt) {
    // Default level: the failure replaces the object inside its own handler, during a raise whose
    // snapshot still holds the old object's handlers; the sanitizers watch for a freed object.
    AdsManager::Initialize(AdType::Interstitial);
    std::weak_ptr<Interstitial> old = AdsManager::interstitial();
    int afterOld = 0;
    svc::Mediation::Events().InterstitialLoadFailed.Add("probe",
                                                        [&](const std::string&, const auto&) { ++afterOld; });
    svc::Mediation::Events().InterstitialLoadFailed.Raise("is-backup", {204, "No fill"});
    svc::Mediation::Events().InterstitialLoadFailed.Raise("is-backup", {204, "No fill"});
    EXPECT_TRUE(old.expired());
    EXPECT_EQ(afterOld, 2);
    // The second failure reached the new object, now at Backup: a delayed reload, no new object.
    EXPECT_EQ(AdsManager::interstitial()->retryAttempt(), 1);
    EXPECT_EQ(Count("[CORVESSA][INFO] Createing Interstitial Ad"), 2);
}

TEST_F(FullscreenAdTypeTest, ALateBidAnswerForADisposedObjectDoesNothing) {
    EnableHeaderBidding();
    InitializeIds(5);
    svc::StandIns::Hold(svc::Sdk::HeaderBidding, "RequestVideoBid");
    AdsManager::Initialize(AdType::Interstitial);
    AdsManager::DisableInterstitial();
    ClearCalls();
    Answer("RequestVideoBid", "Failure", svc::Sdk::HeaderBidding);
    StepFor(0.25);
    EXPECT_TRUE(CallNames().empty());
}

TEST_F(FullscreenAdTypeTest, APreBidFailureSetsTheErrorExtraThenLoads) {
    EnableHeaderBidding();
    InitializeIds(5);
    Answer("RequestVideoBid", "Failure", svc::Sdk::HeaderBidding);
    AdsManager::Initialize(AdType::Rewarded);
    EXPECT_EQ(Count("[CORVESSA][INFO] Loading APS Rewarded Ad"), 1);
    nlohmann::json bid;
    for (const auto& e : Calls(svc::Sdk::HeaderBidding))
        if (e.value("call", "") == "RequestVideoBid") bid = e;
    EXPECT_EQ(bid["width"], 320);
    EXPECT_EQ(bid["height"], 480);
    EXPECT_EQ(bid["slotId"], "aps-rv");
    StepFor(0.25);
    EXPECT_TRUE(svc::Mediation::LocalExtra("rv-main", "amazon_ad_error").is_object());
    EXPECT_EQ(CallNames().at(0), "SetRewardedLocalExtraParameter");
    EXPECT_EQ(Loads("LoadRewarded"), (std::vector<std::string>{"rv-main"}));
}

}  // namespace
