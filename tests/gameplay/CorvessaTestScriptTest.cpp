// The SDK test screen on its authored scene: the labels before and after the ad types exist, the
// interval's waiting label, the banner buttons, the end of the staged creation, the shows and their
// loading canvas, the events and the mediation debugger.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Journal.h"
#include "engine/data/Data.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIGraphics.h"
#include "engine/world/Engine.h"
#include "framework/GameKinds.h"
#include "gameplay/CorvessaTestScript.h"
#include "sdk/ads/AdsManager.h"
#include "sdk/ads/Banner.h"
#include "services/Mediation.h"
#include "services/StandIns.h"
#include "tests/sdk/ads/AdsFixture.h"

namespace {

using Vellumark::AdsManager;
using Vellumark::AdType;

// Drives the ad test screen through its authored scene by clicking named buttons and running
// frames, then compares labels, interactable flags, log lines and recorded SDK calls. The
// constructor prepares assets and scene files, while Open loads the scene and has to run before a
// test reads a button or the canvas. The screen gets its state in two ways: it asks the static
// facade anew each frame, and it listens to the facade's events. Whether a test calls Open or
// AdsManager::Initialize first therefore decides which events the screen hears.
class CorvessaTestScriptTest : public test::AdsTest {
protected:
    // The game's assets with the fixture's settings in place of the shipped ones.
    CorvessaTestScriptTest() : AdsTest(false) {
        RegisterGameKinds();
        auto& assets = engine().Service<eng::Assets>();
        assets.SetRoot(MS_ASSETS_DIR);
        assets.AddAt(typeid(Vellumark::CorvessaSettings), "CorvessaSettings/CorvessaSettings", settingsPtr());
        eng::RegisterSceneFiles(engine(), MS_ASSETS_DIR);
        // With no delay between its stages, the staged start finishes inside the call that begins
        // it, so tests can check its end without running frames.
        ads().adInitializationDelay = 0;
    }

    // Loads the authored test scene and runs its first frame (the hook-up and a relabelling).
    void Open() {
        ASSERT_TRUE(engine().LoadScene("SdkTest"));
        Step();
        screen_ = engine().Find("SdkTest")->GetComponent<CorvessaTestScript>();
        ASSERT_NE(screen_, nullptr);
    }
    eng::Button& ButtonNamed(const char* name) {
        eng::GameObject* go = engine().Find(name);
        EXPECT_NE(go, nullptr) << name;
        return *go->GetComponent<eng::Button>();
    }
    std::string LabelOf(const char* name) {
        // The label is a Text found through the button's object, so this needs one to exist. The
        // test that destroys a label reads that button's interactable flag instead.
        return ButtonNamed(name).gameObject().GetComponentInChildren<eng::Text>()->text;
    }
    bool Interactable(const char* name) { return ButtonNamed(name).interactable; }
    // The result is false for a button that is not interactable, which the interval test relies
    // on.
    bool Click(const char* name) { return eng::EventSystem::ClickButtonForTests(ButtonNamed(name)); }
    bool CanvasUp() { return screen_->_bigBadCanvas.Get()->activeSelf(); }

    // Set by Open and null until then. The scene's object owns the component, so the pointer must
    // not be used once that object is destroyed.
    CorvessaTestScript* screen_ = nullptr;
};

TEST_F(CorvessaTestScriptTest, BeforeTheAdTypesExistEveryFormatIsLoadingAndEachFrameAsksAgain) {
    Open();
    EXPECT_EQ(LabelOf("ShowInterstitialButton"), "Loading Interstitial..");
    EXPECT_EQ(LabelOf("ShowRewardedButton"), "Loading Rewarded..");
    for (const char* name :
         {"ShowInterstitialButton", "ShowRewardedButton", "ShowBannerButton", "HideBannerButton"})
        EXPECT_FALSE(Interactable(name)) << name;
    EXPECT_TRUE(Interactable("InitializeButton"));
    EXPECT_FALSE(CanvasUp());

    // The facade's refusal lines come every frame while nothing exists.
    const char* refusals[] = {"IsInterstitialReady is called but",
                              "GetTimeUntilNextInterstitial is called but", "IsRewardedReady is called but",
                              "IsBannerReady is called but"};
    // The frame run by Open has already logged these lines, so the counts are taken first and only
    // the growth is checked. Three more frames must add exactly 3 to each, meaning one query of
    // each kind per frame.
    std::vector<int> before;
    for (const char* r : refusals) before.push_back(log().CountContaining(r));
    Step(3);
    for (size_t i = 0; i < before.size(); ++i)
        EXPECT_EQ(log().CountContaining(refusals[i]), before[i] + 3) << refusals[i];
    // The in-game-ad SDK was given the scene's main camera at the hook-up.
    int cameras = 0;
    for (const auto& c : Calls(svc::Sdk::InGameAd))
        if (c.value("call", "") == "SetMainCamera") cameras += c["camera"] == "Main Camera" ? 1 : 0;
    EXPECT_EQ(cameras, 1);
}

TEST_F(CorvessaTestScriptTest, TheInitializeButtonStartsTheFacadeAndItsEndGreysTheButtonOut) {
    Open();
    ASSERT_TRUE(Click("InitializeButton"));
    EXPECT_TRUE(AdsManager::isInitializeRequested());
    EXPECT_EQ(AdsManager::activeAdTypes(), AdType::All);
    // No frame runs between the click and these checks, so the change comes from the end event
    // raised during the click and not from the per-frame relabelling.
    EXPECT_FALSE(Interactable("InitializeButton"));
    EXPECT_EQ(LabelOf("InitializeButton"), "Ads Manager Initialized");

    Step();  // the first loads answer
    EXPECT_EQ(LabelOf("ShowRewardedButton"), "Show Rewarded");
    EXPECT_TRUE(Interactable("ShowRewardedButton"));
    // The text has to match the logged line letter for letter, including its spelling.
    EXPECT_EQ(Count("[CORVESSA][INFO] REWARED IS READY"), 1);
}

TEST_F(CorvessaTestScriptTest, AScreenHookedUpAfterTheStagedStartKeepsItsInitializeButton) {
    AdsManager::Initialize(AdType::All);  // the whole pass, OnInitialized raised and emptied
    Open();
    Step(2);
    // Only OnInitialized changes this button, and it was raised before the screen existed. The
    // rewarded label is worked out from the facade each frame, so it is right even for a late
    // screen.
    EXPECT_TRUE(Interactable("InitializeButton"));
    EXPECT_EQ(LabelOf("InitializeButton"), "Initialize Ads Manager");
    EXPECT_EQ(LabelOf("ShowRewardedButton"), "Show Rewarded") << "the other labels follow the facade";
}

TEST_F(CorvessaTestScriptTest, TheInterstitialWaitsForItsIntervalWithTheTimeInTwoDecimals) {
    // Long enough that the few frames before the check cannot use it up.
    ads().interstitialInterval = 30;
    Open();
    AdsManager::Initialize(AdType::All);
    Step();
    ASSERT_TRUE(AdsManager::IsInterstitialReady());
    // 3.5 s of the interval left.
    ads().interstitialInterval += 3.5f - AdsManager::GetTimeUntilNextInterstitial();
    // If 29.9 s were left, the interval would change by 3.5 - 29.9 = -26.4, from 30 to 3.6,
    // leaving 3.5 s. Update is called directly because a Step would let time pass and the label
    // would no longer read 3.50.
    screen_->Update();
    EXPECT_EQ(LabelOf("ShowInterstitialButton"), "Waiting for 3.50 seconds..");
    EXPECT_FALSE(Interactable("ShowInterstitialButton"));
    EXPECT_FALSE(Click("ShowInterstitialButton"));

    // Runs 0.1 s past the 3.5 s left, so the check does not sit on the boundary.
    StepSeconds(3.6);
    EXPECT_EQ(LabelOf("ShowInterstitialButton"), "Show Interstitial");
    EXPECT_TRUE(Interactable("ShowInterstitialButton"));
}

TEST_F(CorvessaTestScriptTest, ShowsCoverTheScreenUntilTheAdClosesAndARewardIsLogged) {
    // No interval, so the button can be clicked as soon as the ad has loaded.
    ads().interstitialInterval = 0;
    Open();
    AdsManager::Initialize(AdType::All);
    Step();

    // Interstitial: held open by the stand-in, then closed.
    svc::StandIns::Hold(svc::Sdk::Mediation, "ShowInterstitial");
    ASSERT_TRUE(Click("ShowInterstitialButton"));
    // Checked before any frame runs: the canvas must go up during the click itself.
    EXPECT_TRUE(CanvasUp());
    EXPECT_EQ(Count("[CORVESSA][INFO] SHOW LOADING CANVAS"), 1);
    svc::StandIns::Script(svc::Sdk::Mediation, "ShowInterstitial", "Closed");
    Step();
    EXPECT_FALSE(CanvasUp());
    EXPECT_EQ(Count("[CORVESSA][INFO] HIDE LOADING CANVAS"), 1) << "one handler for both format names";

    // Rewarded, twice: the reward callback runs after each granted reward.
    for (int show = 1; show <= 2; ++show) {
        // Button states are refreshed per frame, so the screen needs a frame after the previous
        // show before the button can be trusted to be clickable.
        Step();
        ASSERT_TRUE(Interactable("ShowRewardedButton")) << show;
        ASSERT_TRUE(Click("ShowRewardedButton"));
        EXPECT_TRUE(CanvasUp());
        svc::StandIns::Script(svc::Sdk::Mediation, "ShowRewarded", "Rewarded");
        Step();
        EXPECT_FALSE(CanvasUp());
        EXPECT_EQ(Count("[CORVESSA][INFO] -- Your Reward --"), show);
    }
    // One interstitial and two rewarded shows make 3 lines.
    EXPECT_EQ(Count("[CORVESSA][INFO] SHOW LOADING CANVAS"), 3);

    // A show that fails to display takes the canvas down too.
    Step();
    svc::StandIns::Script(svc::Sdk::Mediation, "ShowRewarded", "DisplayFailed");
    ASSERT_TRUE(Click("ShowRewardedButton"));
    Step();
    EXPECT_FALSE(CanvasUp());
}

TEST_F(CorvessaTestScriptTest, TheBannerButtonsFollowWhetherTheBannerIsShown) {
    Open();
    AdsManager::Initialize(AdType::All);
    Step(2);
    ASSERT_TRUE(AdsManager::IsBannerReady());
    ASSERT_TRUE(AdsManager::IsBannerDisplayed()) << "shown on load";
    // The two buttons are opposites while a banner is ready, so each click below has to flip both.
    // A frame follows each click because the flags are refreshed per frame.
    EXPECT_FALSE(Interactable("ShowBannerButton"));
    EXPECT_TRUE(Interactable("HideBannerButton"));

    ASSERT_TRUE(Click("HideBannerButton"));
    Step();
    EXPECT_FALSE(AdsManager::IsBannerDisplayed());
    EXPECT_TRUE(Interactable("ShowBannerButton"));
    EXPECT_FALSE(Interactable("HideBannerButton"));

    ASSERT_TRUE(Click("ShowBannerButton"));
    Step();
    EXPECT_TRUE(AdsManager::IsBannerDisplayed());
    EXPECT_TRUE(Interactable("HideBannerButton"));

    // Disabled: neither button.
    ASSERT_TRUE(Click("DisableBannerButton"));
    Step();
    EXPECT_FALSE(Interactable("ShowBannerButton"));
    EXPECT_FALSE(Interactable("HideBannerButton"));
}

TEST_F(CorvessaTestScriptTest, DisablingAFormatTurnsItsButtonBackToLoading) {
    Open();
    AdsManager::Initialize(AdType::All);
    Step();
    ASSERT_TRUE(Click("DisableInterstitialButton"));
    ASSERT_TRUE(Click("DisableRewardedButton"));
    Step();
    // Taking interstitial and rewarded out of All leaves exactly Banner.
    EXPECT_EQ(AdsManager::activeAdTypes(), AdType::Banner);
    EXPECT_EQ(LabelOf("ShowInterstitialButton"), "Loading Interstitial..");
    EXPECT_EQ(LabelOf("ShowRewardedButton"), "Loading Rewarded..");
}

TEST_F(CorvessaTestScriptTest, TheStageButtonsPassTheirAuthoredStageAndTheDebuggerOpens) {
    Open();
    ASSERT_TRUE(Click("ClearStageButton"));
    ASSERT_TRUE(Click("TryStageButton"));
    ASSERT_TRUE(Click("MediationDebuggerButton"));
    // Stage 10 of a clear is a milestone sent to attribution whether or not analytics is ready.
    std::vector<std::string> milestones;
    // Other attribution calls are filtered out, so only event names are compared.
    for (const auto& c : Calls(svc::Sdk::Attribution))
        if (c.value("call", "") == "Event") milestones.push_back(c["name"]);
    // Exactly one entry: the clear sends its milestone and the try button adds none.
    EXPECT_EQ(milestones, (std::vector<std::string>{"Stage_10"}));
    EXPECT_EQ(Count(svc::Sdk::Mediation, "ShowMediationDebugger"), 1);
    EXPECT_EQ(log().CountContaining("Click listener"), 0) << "every authored listener resolved";
}

TEST_F(CorvessaTestScriptTest, ADestroyedScreenLeavesNoneOfItsSixHandlers) {
    // Counts are compared with these starting values because the events may already hold handlers
    // that are not the screen's.
    const size_t before = AdsManager::OnBeforeInterstitial().Count();
    const size_t after = AdsManager::OnAfterInterstitial().Count();
    const size_t initialized = AdsManager::OnInitialized().Count();
    const size_t loaded = AdsManager::OnRewardedAdLoaded().Count();
    Open();
    EXPECT_EQ(AdsManager::OnBeforeInterstitial().Count(), before + 1) << "both names: one handler";
    // The starting value was read through the interstitial name. The comparison holds because both
    // format names reach the same event.
    EXPECT_EQ(AdsManager::OnAfterRewarded().Count(), after + 1);
    EXPECT_EQ(AdsManager::OnInitialized().Count(), initialized + 1);
    EXPECT_EQ(AdsManager::OnRewardedAdLoaded().Count(), loaded + 1);
    // A repeated hook-up holds each handler once.
    screen_->Start();
    // Start has now run twice on the same screen, and the counts must not grow to before + 2.
    EXPECT_EQ(AdsManager::OnBeforeInterstitial().Count(), before + 1);
    EXPECT_EQ(AdsManager::OnInitialized().Count(), initialized + 1);

    engine().Destroy(&screen_->gameObject());
    // The destruction is given a frame to finish before the counts are read.
    Step();
    EXPECT_EQ(AdsManager::OnBeforeInterstitial().Count(), before);
    EXPECT_EQ(AdsManager::OnAfterInterstitial().Count(), after);
    EXPECT_EQ(AdsManager::OnInitialized().Count(), initialized);
    EXPECT_EQ(AdsManager::OnRewardedAdLoaded().Count(), loaded);
    // The staged start and the events afterwards find nothing of the screen.
    AdsManager::Initialize(AdType::All);
    // Raised by hand through the rewarded name, so no ad has to be shown to prove that nothing
    // reacts.
    AdsManager::OnBeforeRewarded().Raise();
    EXPECT_EQ(Count("[CORVESSA][INFO] SHOW LOADING CANVAS"), 0);
    // The button outlives the screen's object, so its old label shows that no leftover handler ran
    // at the end of the start.
    EXPECT_EQ(LabelOf("InitializeButton"), "Initialize Ads Manager");
}

TEST_F(CorvessaTestScriptTest, AButtonWithoutALabelKeepsFollowingTheFacade) {
    // Without an interval the interstitial label goes straight to its ready text instead of a
    // waiting one.
    ads().interstitialInterval = 0;
    Open();
    eng::Button& rewarded = ButtonNamed("ShowRewardedButton");
    // Only the label's object goes; the button stays and must still be updated.
    engine().Destroy(&rewarded.gameObject().GetComponentInChildren<eng::Text>()->gameObject());
    Step();
    ASSERT_EQ(rewarded.gameObject().GetComponentInChildren<eng::Text>(), nullptr);
    AdsManager::Initialize(AdType::All);
    Step();
    // The label cannot be written any more, yet the flag must still change and the update must
    // carry on to the other buttons.
    EXPECT_TRUE(rewarded.interactable);
    EXPECT_EQ(LabelOf("ShowInterstitialButton"), "Show Interstitial") << "the other buttons go on";
}

}  // namespace
