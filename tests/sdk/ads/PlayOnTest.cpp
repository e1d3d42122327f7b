// The audio logo ad: its start and consent, the automatic show after every n-th closed interstitial,
// the manual show and hide, the impression revenue, the pause tracker, and the anchors that hand it a
// rect.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/world/Engine.h"
#include "engine/world/GameObject.h"
#include "sdk/SdkState.h"
#include "sdk/ads/AdsManager.h"
#include "sdk/ads/PlayOn.h"
#include "sdk/ads/PlayOnAnchor.h"
#include "services/AudioAd.h"
#include "services/Mediation.h"
#include "services/StandIns.h"
#include "tests/sdk/ads/AdsFixture.h"

namespace {

using nlohmann::json;
using Vellumark::AdsManager;
using Vellumark::PlayOn;
using Vellumark::PlayOnAnchor;

// Exercises the audio logo ad by stepping the engine and raising service events, then comparing
// the journal of SDK calls and the log. The start takes two stages: Initialize sends the request,
// and a later step finishes it, after which consent is passed on and the ad counts as ready. Make
// places the ad in the shared SDK state, where AdsManager and the anchors find it. Closed
// interstitials are simulated by raising the mediation event, so no interstitial object is needed.
// An anchor either links to an existing ad or waits for the start-finished event.
constexpr const char* kAudioKey = "placeholder-audio-ad-key-cccc";

class PlayOnTest : public test::AdsTest {
protected:
    // These values have to be in place before Make, because the start and the consent calls use
    // them. The privacy string "1---" leads to doNotSell false, and the consent flag is passed on
    // as it is.
    PlayOnTest() {
        ads().AOS_PlayOnApiKey = kAudioKey;
        ads().iOS_storeID = "0000000000";
        Vellumark::AdsManager::US_PRIVACY_STRING() = "1---";
        Vellumark::AdsManager::HAS_USER_CONSENT() = true;
    }

    // The audio logo ad as the facade's creation makes it; `ready` steps a frame so that the SDK's start
    // finishes.
    std::shared_ptr<PlayOn> Make(bool ready = true) {
        // Stored in the shared state so that AdsManager::ShowPlayOn, HidePlayOn and playOn() act
        // on this very object. With ready false the start is left pending, which lets a test look
        // at the ad before the SDK is up.
        auto playOn = std::make_shared<PlayOn>();
        Vellumark::SdkState::Get().ads.playOn = playOn;
        playOn->Initialize();
        if (ready) Step(1);
        return playOn;
    }
    // Handlers run inside Raise, so a resulting show is in the journal when this returns.
    static void CloseInterstitial() {
        svc::Mediation::Events().InterstitialHidden.Raise(
            "is-backup", svc::MediationAdInfo{"is-backup", "INTER", "", "", 0});
    }
    static int Shows() { return Count(svc::Sdk::AudioAd, "ShowAd"); }
    // The closes (1-based) at which the logo ad was shown, over `closes` closes; `available(i)` says
    // whether an ad is there at close i.
    static std::vector<int> ShownAt(int closes, const std::function<bool(int)>& available) {
        std::vector<int> out;
        // Availability is set before the close because the close handler decides at once. A close
        // is listed when the number of ShowAd calls grew across it, so calls from earlier cases do
        // no harm.
        for (int i = 1; i <= closes; ++i) {
            svc::AudioAd::SetAdAvailable(available(i));
            const int before = Shows();
            CloseInterstitial();
            if (Shows() > before) out.push_back(i);
        }
        return out;
    }

    // An anchor on an element under a canvas (or under a plain object without one).
    PlayOnAnchor* MakeAnchor(bool withCanvas = true) {
        // The order matters: the anchor looks for its Canvas as soon as it is added, so the parent
        // and its Canvas must exist by then. The _anchor position is used only when the link is
        // made, so setting it afterwards is early enough.
        eng::GameObject* root = engine().CreateObject("Screen");
        if (withCanvas) root->AddComponent<eng::Canvas>();
        eng::GameObject* logo = engine().CreateObject("LogoSpot", &root->transform());
        logo->AddComponent<eng::RectTransform>();
        auto* anchor = logo->AddComponent<PlayOnAnchor>();
        anchor->_anchor = svc::LogoPosition::BottomRight;
        return anchor;
    }
};

TEST_F(PlayOnTest, StartsTheSdkAndPassesTheConsentOnceItHasStarted) {
    auto playOn = Make(false);
    // IsReady itself logs the "not initialized" line when the answer is no, which is why the count
    // below is one.
    EXPECT_FALSE(playOn->IsReady());
    EXPECT_EQ(Count("[CORVESSA][INFO] PlayOn is not initialized"), 1);
    Step(1);
    EXPECT_TRUE(playOn->IsReady());
    // The consent calls come only after the start-finished event. The answer and the event take up
    // entries 2 and 3, so SetGdprConsent is calls[4].
    EXPECT_EQ(CallNames(svc::Sdk::AudioAd),
              (std::vector<std::string>{"CreateAdUnit", "Initialize", "answer:Initialize",
                                        "event:InitializationFinished", "SetGdprConsent", "SetDoNotSell",
                                        "SetIsChildDirected"}));
    auto calls = Calls(svc::Sdk::AudioAd);
    EXPECT_EQ(calls[0], (json{{"call", "CreateAdUnit"}, {"unit", 1}, {"type", "AudioLogoAd"}}));
    // The journal records that a key and a store id were given, not their values; the loop at the
    // end checks that the key's text appears in no entry.
    EXPECT_EQ(calls[1], (json{{"call", "Initialize"}, {"apiKeyGiven", true}, {"storeIdGiven", true}}));
    EXPECT_EQ(calls[4]["consent"], true);
    EXPECT_EQ(calls[5], (json{{"call", "SetDoNotSell"}, {"doNotSell", false}, {"privacyString", "1---"}}));
    EXPECT_EQ(calls[6]["childDirected"], false);
    // The start-finished handler ran once and left the event.
    EXPECT_EQ(svc::AudioAd::InitializationFinished().Count(), 0u);
    for (const auto& c : calls) EXPECT_EQ(c.dump().find(kAudioKey), std::string::npos);
}

TEST_F(PlayOnTest, AFailedStartIsLoggedAndTheAdNeverBecomesReady) {
    // Scripted before Make, since Make sends the start request and steps until it is answered.
    Answer(svc::AudioAd::kInitializeCall, json{{"errorCode", 7}, {"message", "no network"}},
           svc::Sdk::AudioAd);
    auto playOn = Make();
    EXPECT_EQ(
        Count("[CORVESSA][ERROR] PlayOn initialization failed with error code 7 and message no network"), 1);
    EXPECT_FALSE(playOn->IsReady());
    EXPECT_FALSE(AdsManager::ShowPlayOn());
    EXPECT_EQ(Count(svc::Sdk::AudioAd, "SetGdprConsent"), 0);
}

TEST_F(PlayOnTest, TheAutomaticShowFollowsTheInterstitialCount) {
    struct Case {
        int every;
        int noAdAt;  // a close without an ad (0: always one)
        std::vector<int> shown;
    };
    // The first close with an ad shows it, and the rule counts on from there: with 3, closes 2 and
    // 3 pass and close 4 shows again. A close without an ad leaves the show due, so with 2 and no
    // ad at close 1 the shows fall at 2, 4 and 6 instead of 1, 3, 5 and 7. Zero turns the rule
    // off.
    const std::vector<Case> cases{
        {2, 0, {1, 3, 5, 7}}, {2, 1, {2, 4, 6}}, {1, 0, {1, 2, 3, 4, 5, 6, 7}}, {3, 0, {1, 4, 7}}, {0, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.every);
        Vellumark::SdkState::NewProcess();
        ads().playOnInterstitialCount = c.every;
        Make();
        // Taken after Make so that the start's own lines stay out of the comparison.
        const size_t from = LineCount();
        EXPECT_EQ(ShownAt(7, [&](int i) { return i != c.noAdAt; }), c.shown);
        const auto lines = LinesFrom(from);
        // One line is expected, not one per skipped close: closes passed over by the count log
        // nothing, only a due show that finds no ad does.
        if (c.noAdAt)
            EXPECT_EQ(lines,
                      (std::vector<std::string>{"[CORVESSA][INFO] PlayOn Ad Unit is not available yet"}));
        else
            EXPECT_TRUE(lines.empty());
    }
}

TEST_F(PlayOnTest, ACountSetToZeroAfterTheStartStopsTheAutomaticShow) {
    auto playOn = Make();
    // The setting is read at each close and not just at the start, so the change takes effect at
    // once. The closes are not counted either.
    ads().playOnInterstitialCount = 0;
    CloseInterstitial();
    CloseInterstitial();
    EXPECT_EQ(Shows(), 0);
    EXPECT_EQ(playOn->shownCount(), 0);
}

TEST_F(PlayOnTest, AManualShowIsRefusedWhileTheAutomaticRuleIsOn) {
    Make();
    // The count is left at its preset 2, so the automatic rule is on. An ad being ready makes no
    // difference: the call warns, returns false and shows nothing.
    EXPECT_FALSE(AdsManager::ShowPlayOn());
    EXPECT_EQ(
        Count("[CORVESSA][WARN] PlayOn is set to show after 2. Do you really want to manually show PlayOn?"),
        1);
    EXPECT_EQ(Shows(), 0);
}

TEST_F(PlayOnTest, AManualShowAndHideWithoutTheAutomaticRule) {
    // Zero lifts the refusal of manual shows.
    ads().playOnInterstitialCount = 0;
    Make();
    EXPECT_TRUE(AdsManager::ShowPlayOn());
    EXPECT_EQ(Count("[CORVESSA][INFO] Show PlayOn"), 1);
    EXPECT_TRUE(AdsManager::playOn()->adUnit()->isShowing());
    AdsManager::HidePlayOn();
    EXPECT_EQ(Count("[CORVESSA][INFO] Hide PlayON"), 1);
    EXPECT_FALSE(AdsManager::playOn()->adUnit()->isShowing());
    // The SDK is still ready here, so this refusal comes from availability alone and logs its own
    // line.
    svc::AudioAd::SetAdAvailable(false);
    EXPECT_FALSE(AdsManager::ShowPlayOn());
    EXPECT_EQ(Count("[CORVESSA][INFO] PlayOn Ad Unit is not available yet"), 1);
}

TEST_F(PlayOnTest, HideBeforeTheSdkIsReadyClosesNothing) {
    // The start is still pending, so Hide stops at the readiness check, before it logs or closes
    // anything.
    Make(false);
    AdsManager::HidePlayOn();
    EXPECT_EQ(Count("[CORVESSA][INFO] PlayOn is not initialized"), 1);
    EXPECT_EQ(Count("[CORVESSA][INFO] Hide PlayON"), 0);
    EXPECT_EQ(Count(svc::Sdk::AudioAd, "CloseAd"), 0);
}

TEST_F(PlayOnTest, AnImpressionSendsOneRevenueRecordInThousandths) {
    auto playOn = Make();
    // The raised value is a price per thousand impressions, so one impression is worth 2.5 / 1000
    // = 0.0025.
    svc::AudioAd::RaiseImpression(*playOn->adUnit(), "placement-7", 2.5);
    auto calls = Calls(svc::Sdk::Attribution);
    ASSERT_EQ(calls.size(), 1u);
    // Whole objects are compared, so the empty names must be present as empty strings, and an
    // extra key would fail too.
    EXPECT_EQ(calls[0], (json{{"call", "AdRevenue"},
                              {"adPlatform", "odeeo"},
                              {"currency", "USD"},
                              {"revenue", 2.5 / 1000.0},
                              {"adUnitId", ""},
                              {"networkName", ""},
                              {"placementName", ""},
                              {"placementId", "placement-7"},
                              {"adType", "AudioLogoAd"}}));
    EXPECT_DOUBLE_EQ(calls[0]["revenue"].get<double>(), 0.0025);
}

TEST_F(PlayOnTest, PauseAndResumeAreLoggedAndPassedOn) {
    Make();
    // The start attaches the tracker to the audio SDK's dispatcher object; without it, engine
    // pauses would not reach the ad.
    ASSERT_NE(svc::AudioAd::DispatcherObject()->GetComponent<PlayOn::ApplicationLifecycleTracker>(), nullptr);
    engine().SetPaused(true);
    engine().SetPaused(false);
    EXPECT_EQ(Count("[CORVESSA][INFO] PlayOn OnApplicationPause(True)"), 1);
    EXPECT_EQ(Count("[CORVESSA][INFO] PlayOn OnApplicationPause(False)"), 1);
    std::vector<json> pauses;
    for (const auto& c : Calls(svc::Sdk::AudioAd))
        if (c.value("call", "") == "OnApplicationPause") pauses.push_back(c["paused"]);
    EXPECT_EQ(pauses, (std::vector<json>{true, false}));
}

TEST_F(PlayOnTest, TheScreenPositionIsSetWhenTheSettingsAskForIt) {
    ads().playOnPosition.useScreenPositioning = true;
    ads().playOnPosition.playOnLogoAnchor = svc::LogoPosition::BottomCenter;
    Make();
    // Entry 1 follows CreateAdUnit directly, where the start request stands in the plain case: the
    // logo is placed before the SDK starts.
    EXPECT_EQ(Calls(svc::Sdk::AudioAd)[1], (json{{"call", "SetLogo"},
                                                 {"unit", 1},
                                                 {"position", "BottomCenter"},
                                                 {"offsetX", 0},
                                                 {"offsetY", 150},
                                                 {"size", 64}}));
}

TEST_F(PlayOnTest, AfterDisposeNothingIsShownHiddenOrLinked) {
    // With the automatic rule on, Show would be refused with a warning anyway; zero makes disposal
    // the reason for the false.
    ads().playOnInterstitialCount = 0;
    auto playOn = Make();
    playOn->Dispose();
    ClearCalls();
    const size_t from = LineCount();
    EXPECT_FALSE(playOn->Show());
    playOn->Hide();
    // Null rect and canvas are fine here because a disposed ad returns before it uses them.
    playOn->LinkLogoToRectTransform(svc::LogoPosition::TopLeft, nullptr, nullptr);
    CloseInterstitial();
    EXPECT_TRUE(Calls(svc::Sdk::AudioAd).empty());
    EXPECT_TRUE(LinesFrom(from).empty());
}

// --- anchors ----------------------------------------------------------------------------------------

TEST_F(PlayOnTest, AnAnchorLinksTheLogoOnceTheAdExistsAndRemovesItself) {
    Make();
    PlayOnAnchor* anchor = MakeAnchor();
    // The Ref turns false once the anchor is destroyed. The raw pointer must not be used after the
    // step.
    eng::Ref<PlayOnAnchor> ref(anchor);
    Step(2);
    EXPECT_FALSE(ref);
    const auto calls = Calls(svc::Sdk::AudioAd);
    EXPECT_EQ(calls.back(), (json{{"call", "LinkLogoToRectTransform"},
                                  {"unit", 1},
                                  {"position", "BottomRight"},
                                  {"rect", "LogoSpot"},
                                  {"canvas", "Screen"},
                                  {"sizing", "Flexible"}}));
}

TEST_F(PlayOnTest, AnAnchorMadeBeforeTheAdWaitsForTheSdksStart) {
    PlayOnAnchor* anchor = MakeAnchor();
    eng::Ref<PlayOnAnchor> ref(anchor);
    Step(1);
    EXPECT_TRUE(ref);
    // No ad has been made yet, so the one handler is the anchor's own.
    EXPECT_EQ(svc::AudioAd::InitializationFinished().Count(), 1u);
    // The ad is made and started: the anchor stands ahead of the ad's own handler, and the ad exists.
    Make();
    Step(1);
    EXPECT_FALSE(ref);
    EXPECT_EQ(Count(svc::Sdk::AudioAd, "LinkLogoToRectTransform"), 1);
}

TEST_F(PlayOnTest, WithoutAnAudioAdKeyAnAnchorWaitsAndNeverLinks) {
    // The key and all the ad ids are emptied before InitializeIds picks from them, so Initialize
    // has nothing to create and the start-finished event never comes.
    ads().AOS_PlayOnApiKey.clear();
    ads().AOS_IS_AdUnitID = ads().AOS_RV_AdUnitID = ads().AOS_BN_AdUnitID = "";
    ads().AOS_IS_Backup_AdUnitID = ads().AOS_RV_Backup_AdUnitID = ads().AOS_BN_Backup_AdUnitID = "";
    InitializeIds(0);
    PlayOnAnchor* anchor = MakeAnchor();
    eng::Ref<PlayOnAnchor> ref(anchor);
    AdsManager::Initialize(Vellumark::AdType::All);
    // Many frames pass to show that the anchor neither gives up nor links on its own.
    Step(120);
    EXPECT_TRUE(ref);
    EXPECT_EQ(AdsManager::playOn(), nullptr);
    EXPECT_EQ(Count("[CORVESSA][INFO] PlayOn Api Key is empty! Skipping PlayOn initialization"), 1);
    EXPECT_EQ(Count(svc::Sdk::AudioAd, "LinkLogoToRectTransform"), 0);
}

TEST_F(PlayOnTest, WithScreenPositioningTheLinkIsDeclinedAndTheAnchorStillLeaves) {
    ads().playOnPosition.useScreenPositioning = true;
    Make();
    eng::Ref<PlayOnAnchor> ref(MakeAnchor());
    // The refusal comes from the ad, not the anchor: the anchor asks once, is turned down and
    // removes itself as it would after a link.
    Step(2);
    EXPECT_FALSE(ref);
    EXPECT_EQ(Count("[CORVESSA][INFO] Using legacy PlayOn positioning! Do not use PlayOnAnchor"), 1);
    EXPECT_EQ(Count(svc::Sdk::AudioAd, "LinkLogoToRectTransform"), 0);
}

TEST_F(PlayOnTest, AnAnchorWithoutACanvasComplainsAndLinksWithNone) {
    Make();
    MakeAnchor(false);
    // Checked before any step, since the complaint is made while the component is being added. It
    // does not stop the link, which goes out with a null canvas.
    EXPECT_EQ(Count("[CORVESSA][ERROR] PlayOnAnchor must be a descendant of Canvas!"), 1);
    Step(2);
    auto calls = Calls(svc::Sdk::AudioAd);
    EXPECT_EQ(calls.back()["call"], "LinkLogoToRectTransform");
    EXPECT_TRUE(calls.back()["canvas"].is_null());
}

TEST_F(PlayOnTest, ADisabledAnchorStopsWaiting) {
    PlayOnAnchor* anchor = MakeAnchor();
    Step(1);
    ASSERT_EQ(svc::AudioAd::InitializationFinished().Count(), 1u);
    // Disabling removes the handler at once, without a step. The start that Make then completes no
    // longer reaches the anchor, even though its object still exists.
    anchor->SetEnabled(false);
    EXPECT_EQ(svc::AudioAd::InitializationFinished().Count(), 0u);
    Make();
    EXPECT_EQ(Count(svc::Sdk::AudioAd, "LinkLogoToRectTransform"), 0);
}

}  // namespace
