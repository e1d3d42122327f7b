// The ad mediation and header-bidding stand-ins: answers handed to the main thread, per-id readiness,
// scripted failures, shows, and the drawn placeholders of the desktop player.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Journal.h"
#include "engine/ui/Button.h"
#include "services/HeaderBidding.h"
#include "services/Mediation.h"
#include "services/MediationOverlay.h"
#include "services/StandIns.h"
#include "tests/support/EngineFixture.h"

namespace {

using svc::Mediation;
using svc::StandIns;

// Writes each ad event down as a short string in the order it is raised, so that a test can
// compare a whole sequence at once. It builds on the engine fixture because answers reach the
// handlers only when a frame is stepped.
class MediationTest : public test::EngineTest {
protected:
    std::vector<std::string> events;

    MediationTest() {
        StandIns::ResetAll();
        eng::Journal::Clear();
        auto& ev = Mediation::Events();
        ev.InterstitialLoaded.Add("t", [this](const std::string& id, const svc::MediationAdInfo& info) {
            events.push_back("loaded " + id + " " + info.adFormat);
        });
        ev.InterstitialLoadFailed.Add("t", [this](const std::string& id, const svc::MediationErrorInfo& e) {
            events.push_back("failed " + id + " " + std::to_string(e.code));
        });
        // From here on the strings leave out the ad id: the show tests check which events come and
        // in what order, not for which id.
        ev.InterstitialDisplayed.Add(
            "t", [this](const std::string& id, const auto&) { events.push_back("displayed"); });
        ev.InterstitialRevenuePaid.Add(
            "t", [this](const std::string&, const auto&) { events.push_back("revenue"); });
        ev.InterstitialHidden.Add("t",
                                  [this](const std::string&, const auto&) { events.push_back("hidden"); });
        ev.InterstitialDisplayFailed.Add(
            "t", [this](const std::string&, const svc::MediationErrorInfo& e, const auto&) {
                events.push_back("display failed " + std::to_string(e.code));
            });
        // Only the reward and the close are noted for rewarded ads, so no displayed or revenue
        // line appears in the rewarded sequences.
        ev.RewardedReceivedReward.Add(
            "t", [this](const std::string&, const auto&, const auto&) { events.push_back("reward"); });
        ev.RewardedHidden.Add("t",
                              [this](const std::string&, const auto&) { events.push_back("rv hidden"); });
    }
    // Drops answers still on their way, so that none is left to reach handlers that captured this
    // fixture.
    ~MediationTest() override { StandIns::ResetAll(); }
};

TEST_F(MediationTest, ALoadIsAnsweredOnTheNextFrameAndMakesThatIdReady) {
    Mediation::LoadInterstitial("a");
    EXPECT_TRUE(events.empty());  // handed to the main thread's queue, not raised inside the call
    // Readiness changes with the answer, not with the call.
    EXPECT_FALSE(Mediation::IsInterstitialReady("a"));
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"loaded a INTER"}));
    EXPECT_TRUE(Mediation::IsInterstitialReady("a"));
    // Readiness is kept per id and per format: loading interstitial a makes neither interstitial b
    // nor rewarded a ready.
    EXPECT_FALSE(Mediation::IsInterstitialReady("b"));
    EXPECT_FALSE(Mediation::IsRewardedReady("a"));
}

TEST_F(MediationTest, ScriptedFailuresCarryTheirCodeAndALoadInFlightIsNotRepeated) {
    StandIns::Script(svc::Sdk::Mediation, "LoadInterstitial", "NoFill");
    // An answer can be a name or a bare number. They are used in the order scripted, so the first
    // load gets NoFill and the next answered one gets 777.
    StandIns::Script(svc::Sdk::Mediation, "LoadInterstitial", 777);
    Mediation::LoadInterstitial("a");
    Mediation::LoadInterstitial("a");  // in flight: recorded, ignored
    Step();
    // The failure ended the first load, so the same id can be loaded again. The ignored call took
    // no script, otherwise 777 would be gone by now.
    Mediation::LoadInterstitial("a");
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"failed a 204", "failed a 777"}));
    // Entry 0 is the first load, entry 1 the ignored one and entry 2 the answer, which is written
    // when it is given and not when it is asked for.
    const auto calls = eng::Journal::Entries("mediation");
    EXPECT_EQ(calls.at(1),
              (nlohmann::json{{"call", "LoadInterstitial"}, {"adUnitId", "a"}, {"ignored", "loading"}}));
    EXPECT_EQ(calls.at(2),
              (nlohmann::json{{"answer", "LoadInterstitial"}, {"adUnitId", "a"}, {"result", "NoFill"}}));
}

TEST_F(MediationTest, ErrorCodesHaveNamesAndAnUnnamedCodeIsItsNumber) {
    EXPECT_EQ(svc::MediationErrorCodeText(204), "NoFill");
    EXPECT_EQ(svc::MediationErrorCodeText(-1009), "NoNetwork");
    EXPECT_EQ(svc::MediationErrorCodeText(55), "55");
    // Goes from name to code and back, so two names that share one code would fail here.
    for (const char* name : svc::MediationErrorCodeNames())
        EXPECT_EQ(svc::MediationErrorCodeName(*svc::MediationErrorCodeFromName(name)), std::string(name));
    EXPECT_EQ(StandIns::CheckAnswer(svc::Sdk::Mediation, "LoadRewarded", "NoFill"), "");
    // Names are matched by exact case.
    EXPECT_NE(StandIns::CheckAnswer(svc::Sdk::Mediation, "LoadRewarded", "Nofill"), "");
}

TEST_F(MediationTest, AShowUsesUpTheAdAndEndsAsAnswered) {
    // Makes the ad ready without a load, so no loaded event precedes the show's events.
    Mediation::SetReady("a", true);
    Mediation::ShowInterstitial("a");
    // The ad is used up inside the call, before the frame that raises the events, so a second show
    // in the same frame would find nothing ready.
    EXPECT_FALSE(Mediation::IsInterstitialReady("a"));
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"displayed", "revenue", "hidden"}));
    events.clear();
    // Nothing loaded: display failed with the not-ready code.
    Mediation::ShowInterstitial("a");
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"display failed -24"}));
    events.clear();
    // A rewarded show: the reward comes before the close, unless it is answered closed.
    Mediation::SetReady("r", true);
    Mediation::ShowRewarded("r");
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"reward", "rv hidden"}));
    events.clear();
    // The show before this one used up the ad, so it has to be made ready again.
    Mediation::SetReady("r", true);
    // Closed leaves out the reward but still raises the close.
    StandIns::Script(svc::Sdk::Mediation, "ShowRewarded", "Closed");
    Mediation::ShowRewarded("r");
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"rv hidden"}));
}

TEST_F(MediationTest, AHeldShowStaysOpenUntilItsAnswer) {
    StandIns::Hold(svc::Sdk::Mediation, "ShowInterstitial");
    Mediation::SetReady("a", true);
    Mediation::ShowInterstitial("a");
    Step(10);
    // A held show raises nothing at all, not even displayed, however many frames pass.
    EXPECT_TRUE(events.empty());
    // The script goes to the show that is already waiting, and its event is raised at the next
    // frame.
    StandIns::Script(svc::Sdk::Mediation, "ShowInterstitial", "DisplayFailed");
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"display failed -1"}));
}

TEST_F(MediationTest, AResetDropsAnswersOnTheirWay) {
    Mediation::LoadInterstitial("a");
    // The load has been asked for but not yet answered. After the reset neither the event nor the
    // readiness may follow.
    StandIns::ResetAll();
    Step();
    EXPECT_TRUE(events.empty());
    EXPECT_FALSE(Mediation::IsInterstitialReady("a"));
}

TEST_F(MediationTest, WithAnAnswerDelayTheAnswerComesAfterThatMuchRealTime) {
    Mediation::SetAnswerDelay(0.5);
    // Game time stands still from here, so a delay counted in game time would never run out.
    engine().SetTimeScale(0);
    Mediation::LoadInterstitial("a");
    StepSeconds(0.4);
    EXPECT_TRUE(events.empty());
    // 0.4 s was short of the 0.5 s delay; with 0.2 s more, 0.6 s have passed.
    StepSeconds(0.2);
    EXPECT_EQ(events, (std::vector<std::string>{"loaded a INTER"}));
}

TEST_F(MediationTest, DrawnInterstitialsShowTheCloseAfterTheirCountdownAndCloseOnIt) {
    // Turns on the drawn placeholders. A shown ad then stays open until its close button is
    // clicked, so the show raises no hidden event of its own.
    Mediation::SetPresentation(true);
    Mediation::SetReady("a", true);
    Mediation::ShowInterstitial("a");
    Step();
    EXPECT_EQ(events, (std::vector<std::string>{"displayed", "revenue"}));
    EXPECT_TRUE(svc::MediationOverlay::FullscreenShowing());
    // There is no close button until the countdown has run out, so callers must expect null.
    EXPECT_EQ(svc::MediationOverlay::CloseButton(), nullptr);
    engine().SetTimeScale(0);  // the countdown counts real time
    StepSeconds(svc::MediationOverlay::kInterstitialCountdown + 0.1);
    eng::Button* close = svc::MediationOverlay::CloseButton();
    ASSERT_NE(close, nullptr);
    close->onClick.Invoke();
    // The click raises hidden at once, while the overlay is checked only after one more frame.
    EXPECT_EQ(events.back(), "hidden");
    Step();
    EXPECT_FALSE(svc::MediationOverlay::FullscreenShowing());
}

TEST_F(MediationTest, DrawnRewardedAdsGrantTheRewardAfterTheirCountdownThenClose) {
    Mediation::SetPresentation(true);
    Mediation::SetReady("r", true);
    Mediation::ShowRewarded("r");
    Step();
    // Stops one second short of the countdown. The 1.1 s that follow carry it about 0.1 s past the
    // end.
    StepSeconds(svc::MediationOverlay::kRewardedCountdown - 1);
    EXPECT_TRUE(events.empty());
    StepSeconds(1.1);
    // The countdown alone grants the reward; no click is needed for it.
    EXPECT_EQ(events, (std::vector<std::string>{"reward"}));
    ASSERT_NE(svc::MediationOverlay::CloseButton(), nullptr);
    svc::MediationOverlay::CloseButton()->onClick.Invoke();
    // The click adds the close and no second reward.
    EXPECT_EQ(events, (std::vector<std::string>{"reward", "rv hidden"}));
}

TEST_F(MediationTest, AShownBannerIsDrawnAsAStripUntilHiddenOrDestroyed) {
    Mediation::SetPresentation(true);
    Mediation::CreateBanner("b", svc::BannerPosition::BottomCenter);
    // Creating a banner does not show it.
    EXPECT_FALSE(svc::MediationOverlay::BannerStripShowing());
    Mediation::ShowBanner("b");
    EXPECT_TRUE(svc::MediationOverlay::BannerStripShowing());
    Mediation::HideBanner("b");
    // After a hide the strip is looked for one frame later; after the destroy below it is gone
    // without a step.
    Step();
    EXPECT_FALSE(svc::MediationOverlay::BannerStripShowing());
    Mediation::ShowBanner("b");
    Mediation::DestroyBanner("b");
    EXPECT_FALSE(Mediation::BannerExists("b"));
    EXPECT_FALSE(svc::MediationOverlay::BannerStripShowing());
}

TEST_F(MediationTest, BidRequestsAreAnsweredOnTheMainThreadAsScriptedAndRecordNoAppId) {
    svc::HeaderBidding::Initialize("secret-app-id");
    std::vector<std::string> got;
    // Scripts belong to one call name, so this one leaves the video request alone although that
    // request is made first.
    StandIns::Script(svc::Sdk::HeaderBidding, "RequestBannerBid", "Failure");
    for (auto kind : {svc::BidRequest::Kind::Video, svc::BidRequest::Kind::Banner}) {
        svc::BidRequest r(kind, 320, kind == svc::BidRequest::Kind::Video ? 480 : 50, "slot");
        r.onSuccess = [&](const svc::BidResponse& b) { got.push_back("ok " + b.GetResponse().dump()); };
        r.onFailure = [&](const svc::BidError& e) { got.push_back("no " + e.GetInstance().dump()); };
        // The request object dies at the end of this round, before its answer comes, so delivery
        // must not depend on it. The callbacks refer only to got, which outlives the step.
        r.LoadAd();
    }
    EXPECT_TRUE(got.empty());
    Step();
    EXPECT_EQ(got, (std::vector<std::string>{R"(ok {"bidResponse":1,"slotId":"slot"})",
                                             R"(no {"bidError":2,"code":1})"}));
    for (const auto& e : eng::Journal::Entries("header-bidding"))
        EXPECT_EQ(e.dump().find("secret-app-id"), std::string::npos);
}

}  // namespace
