// The ads facade: the staged creation, its order and skips, the refusals, the reward contract,
// disabling and level changes, repeated and overlapping passes.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/render/Camera.h"
#include "engine/world/Engine.h"
#include "sdk/ads/AdSettings.h"
#include "sdk/ads/AdsManager.h"
#include "sdk/ads/Adverty.h"
#include "sdk/ads/Banner.h"
#include "sdk/ads/Interstitial.h"
#include "sdk/ads/Rewarded.h"
#include "services/InGameAd.h"
#include "services/Mediation.h"
#include "tests/sdk/ads/AdsFixture.h"

namespace {

using Vellumark::AdInitializationOrder;
using Vellumark::AdsManager;
using Vellumark::AdType;
using Vellumark::AdUnitLevel;

// Lines are compared whole, so an expected text must carry the prefix of its level; I() below adds
// the info one.
constexpr const char* kInfo = "[CORVESSA][INFO] ";
constexpr const char* kWarn = "[CORVESSA][WARN] ";
constexpr const char* kError = "[CORVESSA][ERROR] ";

class AdsManagerTest : public test::AdsTest {
protected:
    // Every SDK line with the real time at which it was written.
    struct Timed {
        // Unscaled engine time, which keeps running at time scale 0. Lines written within the same
        // step carry the same value.
        double time;
        std::string text;
    };
    // Filled by the sink in writing order. Tests clear it before an action so that the checks
    // after it see just the lines of that action.
    std::vector<Timed> timed;
    int sink = 0;

    AdsManagerTest() {
        // The base fixture is already built here, so lines logged while it was set up are not in
        // `timed`. The lambda holds `this`, which ties the sink's life to the fixture's.
        sink = eng::Log::AddSink([this](eng::LogChannel, std::string_view text) {
            timed.push_back({engine().time().unscaledTime, std::string(text)});
        });
    }
    // The sink writes into `timed`, and the base destructor resets the SDK afterwards; a line
    // logged then would reach a destroyed vector if the sink were still registered.
    ~AdsManagerTest() override { eng::Log::RemoveSink(sink); }

    // The real time of the first line equal to `text`; -1 when none.
    double TimeOf(const std::string& text) const {
        for (const auto& t : timed)
            if (t.text == text) return t.time;
        return -1;
    }
    // A line written at time 0 counts as present, hence >= 0; the clock does not go below zero,
    // which leaves -1 free to mean "none".
    bool Has(const std::string& text) const { return TimeOf(text) >= 0; }
    // Hides both Count overloads of the base fixture. This one counts since the last
    // timed.clear(), while the base's reads the whole log; counting journal calls from here needs
    // the base's name in front.
    int Count(const std::string& text) const {
        int n = 0;
        for (const auto& t : timed) n += t.text == text ? 1 : 0;
        return n;
    }
    // The lines among `wanted`, in the order they were written.
    std::vector<std::string> Among(const std::vector<std::string>& wanted) const {
        // The outer loop walks the log, so the result has the order of writing and not that of
        // `wanted`. A line written twice appears twice, so comparing with a list also checks that
        // each line came once.
        std::vector<std::string> out;
        for (const auto& t : timed)
            for (const auto& w : wanted)
                if (t.text == w) out.push_back(w);
        return out;
    }
};

std::string I(const std::string& s) {
    return kInfo + s;
}

TEST_F(AdsManagerTest, TheStagedCreationRunsOnePauseApartOnTheRealTimeClock) {
    // The game's time stands still behind the no-internet popup; the pauses go on.
    ads().AOS_AdvertyApiKey = "adverty-key";
    int initialized = 0;
    double initializedAt = -1;
    // Added before Initialize because a pass without pauses raises the event inside that call.
    AdsManager::OnInitialized().Add("probe", [&] {
        ++initialized;
        initializedAt = engine().time().unscaledTime;
    });
    engine().SetTimeScale(0);

    AdsManager::Initialize(AdType::All);
    // The first stage runs inside Initialize, up to the first pause, so the banner exists before
    // the engine has made a step while the interstitial still waits.
    EXPECT_TRUE(AdsManager::banner());
    EXPECT_FALSE(AdsManager::interstitial());
    // 40 steps of 0.25 s make 10 s, well past the end of the pass. 0.25 is exact in binary, so the
    // summed times carry no rounding and can be compared with plain equality.
    for (int i = 0; i < 40; ++i) engine().Step(0.25);

    EXPECT_EQ(TimeOf(I("Initializing AdsManager..")), 0);
    EXPECT_EQ(TimeOf(I("IS Ad Unit Level: Default\nRV Ad Unit Level: Default\nBN Ad Unit Level: Default")),
              0);
    EXPECT_EQ(TimeOf(I("First Ad type: CreateBanner")), 0);
    EXPECT_EQ(TimeOf(I("Second Ad Type: CreateInterstitial")), 2);
    EXPECT_EQ(TimeOf(I("Third Ad Type: CreateRewarded")), 4);
    // No audio-ad SDK in this build: the logo ad is skipped as for an empty key, without a pause.
    EXPECT_EQ(TimeOf(I("PlayOn Api Key is empty! Skipping PlayOn initialization")), 6);
    // Three formats with a 2 s pause after each give 0, 2 and 4, and the last pause ends at 6. The
    // skipped logo ad adds none, so the in-game ad and the initialized event also fall on 6.
    EXPECT_EQ(TimeOf(I("Initializing Adverty")), 6);
    EXPECT_EQ(TimeOf(I("Creating Adverty")), 6);
    EXPECT_EQ(initialized, 1);
    EXPECT_EQ(initializedAt, 6);
    EXPECT_TRUE(AdsManager::interstitial() && AdsManager::rewarded() && AdsManager::adverty());
    // The event drops its handlers once raised, so a handler serves one finished pass and has to
    // be added again for another.
    EXPECT_TRUE(AdsManager::OnInitialized().Empty());
    EXPECT_EQ(svc::InGameAd::InitCount(), 1);
    EXPECT_EQ(Among({I("Createing Banner Ad"), I("Createing Interstitial Ad"), I("Createing Rewarded Ad")}),
              (std::vector<std::string>{I("Createing Banner Ad"), I("Createing Interstitial Ad"),
                                        I("Createing Rewarded Ad")}));
}

TEST_F(AdsManagerTest, WithoutAPauseTheWholePassRunsInsideInitialize) {
    ads().adInitializationDelay = 0;
    int initialized = 0;
    AdsManager::OnInitialized().Add("probe", [&] { ++initialized; });
    // No step is made in this test: with a delay of 0 the stages follow each other within this
    // call, and the event has been raised when it returns.
    AdsManager::Initialize(AdType::All);
    EXPECT_EQ(initialized, 1);
    EXPECT_TRUE(AdsManager::banner() && AdsManager::interstitial() && AdsManager::rewarded());
    // This line is written even when the key is empty; the skip line comes with it. It shows that
    // the stage was reached, not that an in-game ad was made.
    EXPECT_TRUE(Has(I("Creating Adverty")));
    EXPECT_TRUE(Has(I("Adverty Api Key is empty! Skipping Adverty initialization")));
}

TEST_F(AdsManagerTest, ANegativeDelayCountsAsNoPauseAndTheDelayIsRoundedToMilliseconds) {
    ads().adInitializationDelay = -3;
    AdsManager::Initialize(AdType::All);
    EXPECT_TRUE(AdsManager::rewarded());

    test::AdsTest::ClearCalls();
    // Forgets the first pass. Without it the second Initialize would be refused as already
    // initialized, and the rewarded ad checked below would be the one of the first pass.
    Vellumark::SdkState::NewProcess();
    ads().adInitializationDelay = 0.0004f;  // rounds to 0 ms
    AdsManager::Initialize(AdType::All);
    EXPECT_TRUE(AdsManager::rewarded());
}

TEST_F(AdsManagerTest, TheOrderAndTheSkipsDecideWhatIsMadeWhenAndUnderWhichStep) {
    struct Case {
        AdInitializationOrder order;
        AdType active;
        // The loop below understands "banner" and "interstitial"; another name would leave the ids
        // as they are without a message.
        std::vector<std::string> emptyFormats;  // whose ids are both empty
        std::vector<std::string> steps;         // the step lines, in order
        // Seconds since the start of the case's own pass, parallel to `steps`.
        std::vector<double> times;              // when each step line comes
        std::vector<std::string> skips;
    };
    // The words First, Second and Third name the position in the order, not the number of formats
    // made so far. A pause follows a format that was made, so with the banner skipped the
    // interstitial is still "Second" but comes at 0, and the rewarded ad at 2.
    const std::vector<Case> cases{
        {AdInitializationOrder::Banner_Inter_Reward,
         AdType::All,
         {},
         {"First Ad type: CreateBanner", "Second Ad Type: CreateInterstitial",
          "Third Ad Type: CreateRewarded"},
         {0, 2, 4},
         {}},
        {AdInitializationOrder::Banner_Reward_Inter,
         AdType::All,
         {},
         {"First Ad type: CreateBanner", "Second Ad Type: CreateRewarded",
          "Third Ad Type: CreateInterstitial"},
         {0, 2, 4},
         {}},
        {AdInitializationOrder::Inter_Banner_Reward,
         AdType::All,
         {},
         {"First Ad type: CreateInterstitial", "Second Ad Type: CreateBanner",
          "Third Ad Type: CreateRewarded"},
         {0, 2, 4},
         {}},
        {AdInitializationOrder::Inter_Reward_Banner,
         AdType::All,
         {},
         {"First Ad type: CreateInterstitial", "Second Ad Type: CreateRewarded",
          "Third Ad Type: CreateBanner"},
         {0, 2, 4},
         {}},
        {AdInitializationOrder::Reward_Banner_Inter,
         AdType::All,
         {},
         {"First Ad type: CreateRewarded", "Second Ad Type: CreateBanner",
          "Third Ad Type: CreateInterstitial"},
         {0, 2, 4},
         {}},
        {AdInitializationOrder::Reward_Inter_Banner,
         AdType::All,
         {},
         {"First Ad type: CreateRewarded", "Second Ad Type: CreateInterstitial",
          "Third Ad Type: CreateBanner"},
         {0, 2, 4},
         {}},
        // An empty banner id: skipped without a pause; the interstitial comes at once, as the second.
        {AdInitializationOrder::Banner_Inter_Reward,
         AdType::All,
         {"banner"},
         {"Second Ad Type: CreateInterstitial", "Third Ad Type: CreateRewarded"},
         {0, 2},
         {"Skipping banner initialization"}},
        // Only the rewarded format is active.
        {AdInitializationOrder::Banner_Inter_Reward,
         AdType::Rewarded,
         {},
         {"Third Ad Type: CreateRewarded"},
         {0},
         {"Skipping banner initialization", "Skipping intersitial initialization"}},
        {AdInitializationOrder::Reward_Banner_Inter,
         AdType::Banner | AdType::Interstitial,
         {"interstitial"},
         {"Second Ad Type: CreateBanner"},
         {0},
         {"Skipping rewarded initialization", "Skipping intersitial initialization"}},
    };
    for (const Case& c : cases) {
        // The cases share one engine and one settings object. A new SDK process lets each case
        // initialize again, and clearing the lines keeps the counts and the step list to this
        // case.
        Vellumark::SdkState::NewProcess();
        timed.clear();
        ads().adInitializationOrder = c.order;
        for (const auto& f : c.emptyFormats) {
            // Both ids are emptied so that the format has none at either level, whichever level
            // the retention days select.
            if (f == "banner") ads().AOS_BN_AdUnitID = ads().AOS_BN_Backup_AdUnitID = "";
            if (f == "interstitial") ads().AOS_IS_AdUnitID = ads().AOS_IS_Backup_AdUnitID = "";
        }
        // Has to follow the edits above: the pass looks ids up in the tables, which would
        // otherwise still hold the old ones.
        InitializeIds(0);
        // The clock runs on from case to case, 10 s each. The third case starts at 20, so its
        // second step line comes at 22, and 22 - 20 gives the expected 2.
        const double start = engine().time().unscaledTime;
        AdsManager::Initialize(c.active);
        for (int i = 0; i < 40; ++i) engine().Step(0.25);
        const std::string what = Vellumark::AdInitializationOrderName(c.order);
        std::vector<std::string> steps;
        // The first step line is spelled "Ad type: " and the later two "Ad Type: ", so both
        // spellings are searched; the info prefix is then cut off to match the table.
        for (const auto& t : timed)
            if (t.text.find("Ad type: ") != std::string::npos ||
                t.text.find("Ad Type: ") != std::string::npos)
                steps.push_back(t.text.substr(std::string(kInfo).size()));
        EXPECT_EQ(steps, c.steps) << what;
        // The equality above already reports a missing or extra step. If a line is missing, TimeOf
        // gives -1 and this check fails as well instead of stopping the loop.
        for (size_t i = 0; i < c.steps.size() && i < c.times.size(); ++i)
            EXPECT_EQ(TimeOf(I(c.steps[i])) - start, c.times[i]) << what << " " << c.steps[i];
        for (const auto& s : c.skips) EXPECT_EQ(Count(I(s)), 1) << what << " " << s;
        // Restores the ids for the next case, since the settings object outlives the loop body;
        // the tables are rebuilt from them once more.
        ads().AOS_BN_AdUnitID = "bn-main";
        ads().AOS_BN_Backup_AdUnitID = "bn-backup";
        ads().AOS_IS_AdUnitID = "is-main";
        ads().AOS_IS_Backup_AdUnitID = "is-backup";
        InitializeIds(0);
    }
}

TEST_F(AdsManagerTest, AnOrderFieldThatNamesNoFormatEndsThePassWithAnError) {
    // 0b11'000'000: the first field decodes to index 3.
    ads().adInitializationOrder = static_cast<AdInitializationOrder>(3 << 7);
    int initialized = 0;
    AdsManager::OnInitialized().Add("probe", [&] { ++initialized; });
    // The order holds three fields of three bits, the first one highest. 3 << 7 is 384, or 6 * 64,
    // so the first field is 6 and the other two are 0. The error line names the whole value and
    // counts steps from 1.
    AdsManager::Initialize(AdType::All);
    for (int i = 0; i < 40; ++i) engine().Step(0.25);
    EXPECT_EQ(Count(std::string(kError) +
                    "adInitializationOrder 384 names no ad type at step 1! Stopping ad initialization."),
              1);
    EXPECT_EQ(initialized, 0);
    // The pass ended without raising the event, so the probe is still registered; a finished pass
    // would have emptied it.
    EXPECT_FALSE(AdsManager::OnInitialized().Empty());
    EXPECT_FALSE(AdsManager::banner() || AdsManager::interstitial() || AdsManager::rewarded());
    EXPECT_FALSE(Has(I("Creating Adverty")));

    // A later field: the formats made before it stay.
    Vellumark::SdkState::NewProcess();
    // Without pauses the pass reaches its second field inside Initialize, so the result can be
    // checked without stepping.
    ads().adInitializationDelay = 0;
    // 64 + 48 + 2 is 114: the fields are 1, 6 and 2. The first makes the banner, the second stops
    // the pass, and the third is not reached.
    ads().adInitializationOrder =
        static_cast<AdInitializationOrder>(1 * 64 + 6 * 8 + 2);  // banner, then index 3
    AdsManager::Initialize(AdType::All);
    EXPECT_TRUE(AdsManager::banner());
    EXPECT_FALSE(AdsManager::interstitial());
}

TEST_F(AdsManagerTest, EveryForwardingOperationBeforeCreationRefusesWithItsLine) {
    struct Case {
        const char* op;
        // Deferred so that the loop can clear `timed` right before the call. Turning answers into
        // text lets bool, float and void operations share one table, with "-" standing for void.
        std::function<std::string()> call;  // the answer as text
        std::string line;
        std::string answer;
    };
    auto b = [](bool v) { return std::string(v ? "true" : "false"); };
    // At level Default the id in use is the backup id, which is why the refusals name "is-backup"
    // and its like; the level change test further down shows level Backup giving "is-main". The
    // texts are compared exactly, including the "!" that ShowRewarded alone has before its id.
    const std::vector<Case> cases{
        {"IsInterstitialReady", [&] { return b(AdsManager::IsInterstitialReady()); },
         I("IsInterstitialReady is called but interstitial ad is not created or has been destroyed - AD UNIT "
           "ID: "
           "is-backup"),
         "false"},
        {"GetTimeUntilNextInterstitial",
         [&] { return std::to_string(AdsManager::GetTimeUntilNextInterstitial()); },
         I("GetTimeUntilNextInterstitial is called but interstitial ad is not created or has been destroyed "
           "- AD "
           "UNIT ID: is-backup"),
         "0.000000"},
        {"ShowInterstitial", [&] { return b(AdsManager::ShowInterstitial()); },
         I("ShowInterstitial is called but interstitial ad is not created or has been destroyed - AD UNIT "
           "ID: "
           "is-backup"),
         "false"},
        {"IsRewardedReady", [&] { return b(AdsManager::IsRewardedReady()); },
         I("IsRewardedReady is called but rewarded ad is not created or has been destroyed - AD UNIT ID: "
           "rv-backup"),
         "false"},
        {"ShowRewarded", [&] { return b(AdsManager::ShowRewarded([] {})); },
         I("ShowRewarded is called but rewarded ad is not created or has been destroyed! - AD UNIT ID: "
           "rv-backup"),
         "false"},
        {"IsBannerDisplayed", [&] { return b(AdsManager::IsBannerDisplayed()); },
         I("IsBannerDisplayed is called but banner ad is not created or has been destroyed - AD UNIT ID: "
           "bn-backup"),
         "false"},
        {"IsBannerReady", [&] { return b(AdsManager::IsBannerReady()); },
         I("IsBannerReady is called but banner ad is not created or has been destroyed - AD UNIT ID: "
           "bn-backup"),
         "false"},
        {"ShowBanner",
         [&] {
             AdsManager::ShowBanner();
             return std::string("-");
         },
         I("ShowBanner is called but banner ad is not created or has been destroyed - AD UNIT ID: bn-backup"),
         "-"},
        {"HideBanner",
         [&] {
             AdsManager::HideBanner();
             return std::string("-");
         },
         I("HideBanner is called but banner ad is not created or has been destroyed - AD UNIT ID: bn-backup"),
         "-"},
        {"ShowPlayOn", [&] { return b(AdsManager::ShowPlayOn()); },
         I("ShowPlayOn is called but PlayOn is not created or has been destroyed"), "false"},
        {"HidePlayOn",
         [&] {
             AdsManager::HidePlayOn();
             return std::string("-");
         },
         I("HidePlayOn is called but PlayOn is not created or has been destroyed"), "-"},
        {"IsPlayOnReady", [&] { return b(AdsManager::IsPlayOnReady()); },
         I("IsPlayOnReady is called but PlayOn is not created or has been destroyed"), "false"},
    };
    for (const Case& c : cases) {
        timed.clear();
        EXPECT_EQ(c.call(), c.answer) << c.op;
        // An assertion and not an expectation, because the next line reads element 0. Exactly one
        // line also means that a refusal logs nothing besides its own message.
        ASSERT_EQ(timed.size(), 1u) << c.op;
        EXPECT_EQ(timed[0].text, c.line) << c.op;
    }
    // The logo link refuses silently.
    timed.clear();
    // Unlike the operations in the table, this one returns false without a line, so a caller has
    // just the return value to go by.
    EXPECT_FALSE(AdsManager::LinkLogoToRectTransform(svc::LogoPosition::TopLeft, nullptr, nullptr));
    EXPECT_TRUE(timed.empty());
    // Nothing was asked of the mediation SDK.
    EXPECT_TRUE(CallNames().empty());
}

class AdsManagerWithoutSettingsTest : public test::AdsTest {
protected:
    // The logger without settings uses the level of the last lookup that found some: as if one had
    // found them at Info, so that the refusal lines show.
    AdsManagerWithoutSettingsTest() : AdsTest(false) { Vellumark::SdkState::Get().cachedLogLevel = 4; }
    // This class derives from the plain fixture and has no timed sink, so it counts in the
    // engine's whole log since the start of the test.
    bool Has(const std::string& line) { return Count(line) > 0; }
};

TEST_F(AdsManagerWithoutSettingsTest, RefusalsNameAnEmptyIdAndTouchNothing) {
    EXPECT_FALSE(AdsManager::ShowInterstitial());
    AdsManager::ShowBanner();
    AdsManager::HideBanner();
    // A level change needs settings to hold the level and the id. With none it ends in the same
    // skip line as an empty id, and no object is made.
    AdsManager::ChangeAdUnitLevel(AdType::Interstitial, AdUnitLevel::Backup);
    EXPECT_TRUE(
        Has(I("ShowInterstitial is called but interstitial ad is not created or has been destroyed - AD "
              "UNIT ID: ")));
    EXPECT_TRUE(
        Has(I("ShowBanner is called but banner ad is not created or has been destroyed - AD UNIT ID: ")));
    EXPECT_TRUE(Has(I("Skipping intersitial initialization")));
    EXPECT_FALSE(AdsManager::interstitial());
}

TEST_F(AdsManagerWithoutSettingsTest, APassStopsAtOnceAndRaisesNothing) {
    int initialized = 0;
    AdsManager::OnInitialized().Add("probe", [&] { ++initialized; });
    // The checks follow without a step, so the refusal line is written inside this call, and the
    // probe shows that giving up does not count as being initialized.
    AdsManager::Initialize(AdType::All);
    EXPECT_TRUE(
        Has(I("Ads Manager is not prepared. It will continue initialization after settings are loaded.")));
    EXPECT_EQ(initialized, 0);
}

TEST_F(AdsManagerTest, ShowBannerAndHideBannerBeforeTheBannerDecideWhetherItShowsWhenMade) {
    ads().adInitializationDelay = 0;
    // With no banner to hide, the wish is stored in the settings' showBannerOnLoad, which the
    // creation then reads. The call also logs its refusal line, but it is not without effect.
    AdsManager::HideBanner();
    EXPECT_FALSE(ads().showBannerOnLoad);
    AdsManager::Initialize(AdType::All);
    ASSERT_TRUE(AdsManager::banner());
    EXPECT_FALSE(AdsManager::IsBannerDisplayed());
    EXPECT_FALSE(svc::Mediation::BannerShown("bn-backup"));

    AdsManager::ShowBanner();
    EXPECT_TRUE(AdsManager::IsBannerDisplayed());
    EXPECT_TRUE(svc::Mediation::BannerShown("bn-backup"));
    // With a banner, showing and hiding leave the setting alone.
    AdsManager::HideBanner();
    EXPECT_FALSE(ads().showBannerOnLoad);
    EXPECT_FALSE(AdsManager::IsBannerDisplayed());
}

TEST_F(AdsManagerTest, ShowRewardedKeepsOneCallbackAndRunsItOnceAfterItsReward) {
    ads().adInitializationDelay = 0;
    AdsManager::Initialize(AdType::All);
    Step();  // the first loads answer
    ASSERT_TRUE(AdsManager::IsRewardedReady());
    std::vector<std::string> ran;

    // No callback: the warning, false, and a pending callback stays.
    AdsManager::rewarded()->SetReward([&] { ran.push_back("pending"); });
    timed.clear();
    // A null callback is turned down before the stored one is touched and before a show is tried,
    // so "pending" survives and the single line is the warning.
    EXPECT_FALSE(AdsManager::ShowRewarded(nullptr));
    EXPECT_EQ(timed.size(), 1u);
    EXPECT_TRUE(Has(std::string(kWarn) + "Rewarding callback is not set properly!"));
    EXPECT_TRUE(AdsManager::rewarded()->HasPendingReward());

    // Two calls before a reward: the second replaces the first; a held show stays open.
    svc::StandIns::Hold(svc::Sdk::Mediation, "ShowRewarded");
    // The held show has used up the loaded ad but has not answered yet, so no reward arrives
    // between this call and the next.
    EXPECT_TRUE(AdsManager::ShowRewarded([&] { ran.push_back("first"); }));
    // False means that no show was started, not that the callback was dropped: it has already
    // replaced "first" and will be run by the reward of the show still open.
    EXPECT_FALSE(AdsManager::ShowRewarded([&] { ran.push_back("second"); }));  // used up: not ready
    EXPECT_TRUE(Has(I("Rewarded ad is not loaded yet")));
    // Gives the open show its answer; the reward is delivered in the following step.
    svc::StandIns::Script(svc::Sdk::Mediation, "ShowRewarded", "Rewarded");
    Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"second"}));
    // A second reward event for the same show runs nothing.
    svc::Mediation::Events().RewardedReceivedReward.Raise("rv-backup", {}, {});
    // The first reward took the callback out, so another one finds nothing to run. Without that a
    // repeated event would pay the player twice.
    EXPECT_EQ(ran, (std::vector<std::string>{"second"}));

    // A callback that asks for the next ad keeps its new callback pending.
    Step();
    ASSERT_TRUE(AdsManager::IsRewardedReady());
    // The stored callback must be taken out before it runs. If it were cleared afterwards, "next",
    // stored by the inner call, would be erased along with "chain".
    EXPECT_TRUE(AdsManager::ShowRewarded([&] {
        ran.push_back("chain");
        AdsManager::ShowRewarded([&] { ran.push_back("next"); });
    }));
    svc::StandIns::Script(svc::Sdk::Mediation, "ShowRewarded", "Rewarded");
    Step();
    EXPECT_EQ(ran, (std::vector<std::string>{"second", "chain"}));
    EXPECT_TRUE(AdsManager::rewarded()->HasPendingReward());

    // Disabling drops the pending callback unrun, also for a reward that comes afterwards.
    AdsManager::DisableRewarded();
    svc::Mediation::Events().RewardedReceivedReward.Raise("rv-backup", {}, {});
    EXPECT_EQ(ran, (std::vector<std::string>{"second", "chain"}));
}

TEST_F(AdsManagerTest, AClosedAdWithoutARewardRunsNothingAndKeepsTheCallbackForTheNextShow) {
    ads().adInitializationDelay = 0;
    AdsManager::Initialize(AdType::Rewarded);
    Step();
    int ran = 0;
    // Scripts a show that ends with a close and no reward event, as when the player leaves early.
    svc::StandIns::Script(svc::Sdk::Mediation, "ShowRewarded", "Closed");
    EXPECT_TRUE(AdsManager::ShowRewarded([&] { ++ran; }));
    Step();
    EXPECT_EQ(ran, 0);
    // The callback outlives the closed show. The next reward would run it, unless another
    // ShowRewarded has replaced it or the format has been disabled by then.
    EXPECT_TRUE(AdsManager::rewarded()->HasPendingReward());
}

TEST_F(AdsManagerTest, DisablingDisposesInTheOrderBannerRewardedInterstitialAndLeavesTheFormatsOff) {
    ads().adInitializationDelay = 0;
    AdsManager::Initialize(AdType::All);
    // Drops the lines of the creation, so that what is compared next is the order of disposal
    // alone.
    timed.clear();
    AdsManager::DisableAdType(AdType::All);
    EXPECT_EQ(Among({I("Disposing Banner Ad"), I("Disposing Rewarded Ad"), I("Disposing Interstitial Ad")}),
              (std::vector<std::string>{I("Disposing Banner Ad"), I("Disposing Rewarded Ad"),
                                        I("Disposing Interstitial Ad")}));
    EXPECT_EQ(AdsManager::activeAdTypes(), static_cast<AdType>(0));
    EXPECT_FALSE(AdsManager::ShowInterstitial());
    EXPECT_TRUE(
        Has(I("ShowInterstitial is called but interstitial ad is not created or has been destroyed - AD "
              "UNIT ID: is-backup")));
    // The rewarded-loaded forwarding went with the object.
    int loaded = 0;
    AdsManager::OnRewardedAdLoaded().Add("probe", [&] { ++loaded; });
    // Raised on the mediation's own event. The probe sits on the facade's event, which is reached
    // through a forwarding handler that exists as long as the rewarded object does.
    svc::Mediation::Events().RewardedLoaded.Raise("rv-backup", {});
    EXPECT_EQ(loaded, 0);
    // No format left a handler behind. One that stayed would be called for a disposed object at
    // the next mediation event.
    EXPECT_EQ(svc::Mediation::Events().HandlerCount(), 0u);
}

TEST_F(AdsManagerTest, DisablingAFormatWithoutAnObjectChangesNothing) {
    AdsManager::DisableBanner();
    // The flag is cleared together with an object. Disabling before creation is therefore no way
    // to keep a format out of the pass; the flags given to Initialize decide that.
    EXPECT_EQ(AdsManager::activeAdTypes(), AdType::All);
    ads().adInitializationDelay = 0;
    AdsManager::Initialize(AdType::All);
    EXPECT_TRUE(AdsManager::banner());
}

TEST_F(AdsManagerTest, ALevelChangeRemakesTheFormatAtTheNewLevelOrSkipsItWhenThatIdIsEmpty) {
    ads().adInitializationDelay = 0;
    AdsManager::Initialize(AdType::All);
    // Taken before the change, so that the old object can be compared with the new one and asked
    // whether it was disposed.
    const auto before = AdsManager::interstitial();
    AdsManager::ChangeAdUnitLevel(AdType::Interstitial, AdUnitLevel::Backup);
    EXPECT_NE(AdsManager::interstitial(), before);
    EXPECT_TRUE(before->IsDisposed());
    EXPECT_EQ(ads().interstitialAdUnitLevel, AdUnitLevel::Backup);
    // The level names the id table's entry: Backup gives the main id and Default the backup id,
    // the reverse of what the field names suggest.
    EXPECT_EQ(ads().interstitialAdUnitId(), "is-main");

    // The format's bit comes back with a level change, also after a disable.
    AdsManager::DisableRewarded();
    AdsManager::ChangeAdUnitLevel(AdType::Rewarded, AdUnitLevel::Backup);
    EXPECT_TRUE(AdsManager::rewarded());
    // Disabling cleared this bit and the level change set it again, so a level change also turns a
    // disabled format back on.
    EXPECT_TRUE(HasFlag(AdsManager::activeAdTypes(), AdType::Rewarded));

    // An empty id at the new level: disposed, bit set, level stored, skipped.
    ads().bannerAdUnitIDs->at(AdUnitLevel::Backup) = "";
    timed.clear();
    // The id was emptied in the level table itself, which is what the creation reads, so
    // InitializeIds is not needed; calling it would put the id back. The old banner goes before
    // the new id is looked at, so the change ends with no banner at all.
    AdsManager::ChangeAdUnitLevel(AdType::Banner, AdUnitLevel::Backup);
    EXPECT_TRUE(Has(I("Disposing Banner Ad")));
    EXPECT_TRUE(Has(I("Skipping banner initialization")));
    EXPECT_FALSE(AdsManager::banner());
    EXPECT_TRUE(HasFlag(AdsManager::activeAdTypes(), AdType::Banner));

    // Only single formats.
    for (AdType t : {AdType::All, AdType::Banner | AdType::Rewarded, static_cast<AdType>(0)}) {
        timed.clear();
        AdsManager::ChangeAdUnitLevel(t, AdUnitLevel::Default);
        // The error is the single line, so nothing was disposed or remade before the type was
        // turned down: all formats, a pair and none are refused alike.
        ASSERT_EQ(timed.size(), 1u);
        EXPECT_EQ(timed[0].text, std::string(kError) + "AdType is not supported!");
    }
}

TEST_F(AdsManagerTest, ASecondInitializeIsRefusedAndItsFlagsIgnored) {
    ads().adInitializationDelay = 0;
    AdsManager::Initialize(AdType::Rewarded);
    AdsManager::Initialize(AdType::All);
    EXPECT_EQ(Count(std::string(kWarn) + "AdsManager is already initializing or initialized!"), 1);
    // Had the second call's flags been taken over before the refusal, All would be stored here and
    // a later pass could create the banner.
    EXPECT_EQ(AdsManager::activeAdTypes(), AdType::Rewarded);
    EXPECT_FALSE(AdsManager::banner());
}

TEST_F(AdsManagerTest, PrepareWithoutInitializeOnlyLogs) {
    AdsManager::PrepareManager();
    EXPECT_EQ(timed.size(), 1u);
    EXPECT_TRUE(Has(I("Preparing Ads Manager")));
    // Stepping on shows that no creation was left waiting behind a pause: preparing alone starts
    // no pass.
    Step(200);
    EXPECT_FALSE(AdsManager::banner());
}

TEST_F(AdsManagerTest, OverlappingPassesMakeEachFormatOnceAndTheInGameAdTwice) {
    ads().AOS_AdvertyApiKey = "adverty-key";
    int first = 0, late = 0;
    AdsManager::OnInitialized().Add("first", [&] { ++first; });
    AdsManager::Initialize(AdType::All);  // banner made, pause
    // One second, half of the first pass's pause, so the second pass starts while the first is
    // waiting.
    for (int i = 0; i < 4; ++i) engine().Step(0.25);
    AdsManager::PrepareManager();  // a second pass one second later: banner already there, interstitial made
    for (int i = 0; i < 4; ++i) engine().Step(0.25);
    // Added 2 s in, when neither pass has finished. The pass that finishes first runs both
    // handlers and empties the event, so the other one's raise reaches nobody and both counts stay
    // at 1.
    AdsManager::OnInitialized().Add("late", [&] { ++late; });
    for (int i = 0; i < 40; ++i) engine().Step(0.25);

    EXPECT_EQ(Count(I("Createing Banner Ad")), 1);
    EXPECT_EQ(Count(I("Createing Interstitial Ad")), 1);
    EXPECT_EQ(Count(I("Createing Rewarded Ad")), 1);
    // Two passes visit each format: one makes it and the other finds it there and warns, which
    // gives one creation and one warning per format.
    EXPECT_EQ(Count(std::string(kWarn) + "Banner is already initialized!"), 1);
    EXPECT_EQ(Count(std::string(kWarn) + "Interstitial is already initialized!!"), 1);
    EXPECT_EQ(Count(std::string(kWarn) + "Rewarded is already initialized!"), 1);
    // Written once per pass, so 2 confirms that the second pass really ran and was not refused
    // like a second Initialize.
    EXPECT_EQ(Count(I("IS Ad Unit Level: Default\nRV Ad Unit Level: Default\nBN Ad Unit Level: Default")), 2);
    // The in-game ad has no check for an existing one within a pass: the second pass starts it
    // again, and its wrapper replaces the first.
    EXPECT_EQ(svc::InGameAd::InitCount(), 2);
    // The replaced wrapper was let go without stopping the SDK.
    EXPECT_EQ(Count(I("Terminating Adverty")), 0);
    // Letting go of a wrapper must not shut down the SDK, because the one that replaced it is
    // still using it.
    EXPECT_TRUE(svc::InGameAd::IsInitialized());
    EXPECT_EQ(first, 1);
    EXPECT_EQ(late, 1);
}

TEST_F(AdsManagerTest, HeaderBiddingStartsInEveryPassWhenItsAppIdIsSet) {
    EnableHeaderBidding();
    ads().adInitializationDelay = 0;
    AdsManager::Initialize(AdType::All);
    EXPECT_TRUE(Has(I("Initializing APS")));
    // at() throws when the entry is missing, so a header bidding that did not start fails the test
    // instead of reading past the end.
    EXPECT_EQ(CallNames(svc::Sdk::HeaderBidding).at(0), "Initialize");
    // The entry says that an app id was given, not which one; comparing the whole object also
    // shows that no other field was recorded.
    EXPECT_EQ(Calls(svc::Sdk::HeaderBidding).at(0),
              (nlohmann::json{{"call", "Initialize"}, {"appIdGiven", true}}));
    EXPECT_EQ(Calls(svc::Sdk::HeaderBidding).at(1)["server"], "Mediation");
    EXPECT_EQ(Calls(svc::Sdk::HeaderBidding).at(2)["on"], true);
}

TEST_F(AdsManagerTest, TheInGameAdStartsWithConsentOnTheMainCameraAndIsNeverStopped) {
    ads().AOS_AdvertyApiKey = "adverty-key";
    ads().adInitializationDelay = 0;
    // The accessor returns a reference, so consent is set by assignment. It must be set before the
    // pass, which reads it when starting the in-game ad: consent true becomes restrictUserData
    // false below.
    AdsManager::HAS_USER_CONSENT() = true;
    eng::GameObject* cam = engine().CreateObject("Main Camera");
    // The camera is tagged before Initialize because the pass picks its camera while it runs; with
    // no delay that happens inside the call.
    cam->SetTag("MainCamera");
    cam->AddComponent<eng::Camera>();
    AdsManager::Initialize(AdType::All);
    const auto calls = Calls(svc::Sdk::InGameAd);
    // Both entries are read by index next, so the count has to hold first. It also shows that the
    // SDK was started once and told its camera once.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0], (nlohmann::json{{"call", "Init"},
                                        {"apiKeyGiven", true},
                                        {"platform", "Mobile"},
                                        {"restrictUserData", false},
                                        {"userData", {{"ageSegment", "Unknown"}, {"gender", "Unknown"}}},
                                        {"features", nlohmann::json::array()}}));
    EXPECT_EQ(calls[1], (nlohmann::json{{"call", "SetMainCamera"}, {"camera", "Main Camera"}}));
    // No line or journal entry carries the key.
    for (const auto& t : timed) EXPECT_EQ(t.text.find("adverty-key"), std::string::npos) << t.text;
    // The front entry is Init, the call that received the key; it records apiKeyGiven instead of
    // the value.
    EXPECT_EQ(eng::Journal::Entries(svc::SdkName(svc::Sdk::InGameAd)).front().dump().find("adverty-key"),
              std::string::npos);

    // InitializeAdverty: refused while the awake switch is on; otherwise answers whether one was made.
    EXPECT_FALSE(AdsManager::InitializeAdverty(cam->GetComponent<eng::Camera>()));
    EXPECT_TRUE(Has(
        std::string(kWarn) +
        "Adverty was initialized upon Awake! If you want to change camera, use 'ChangeAdvertyCamera()'."));
    // The switch is checked before the existing wrapper, so it has to be off for the second
    // refusal to be reached.
    ads().initializeAdvertyOnAwake = false;
    EXPECT_FALSE(AdsManager::InitializeAdverty(cam->GetComponent<eng::Camera>()));
    EXPECT_TRUE(Has(std::string(kWarn) + "Adverty was already initialized!"));
    // Neither refusal stopped the SDK that the pass had started.
    EXPECT_TRUE(svc::InGameAd::IsInitialized());
}

TEST_F(AdsManagerTest, InitializeAdvertyAnswersWhetherAWrapperWasMade) {
    ads().initializeAdvertyOnAwake = false;
    EXPECT_FALSE(AdsManager::InitializeAdverty(nullptr));  // no key: nothing made
    EXPECT_TRUE(Has(I("Adverty Api Key is empty! Skipping Adverty initialization")));
    ads().AOS_AdvertyApiKey = "adverty-key";
    // Works after the refused attempt because that one left no wrapper behind. A null camera does
    // not prevent the creation; an empty key does.
    EXPECT_TRUE(AdsManager::InitializeAdverty(nullptr));
    EXPECT_TRUE(AdsManager::adverty());
}

TEST_F(AdsManagerTest, ChangeAdvertyCameraRefusesAMissingOrDestroyedCamera) {
    AdsManager::ChangeAdvertyCamera(nullptr);
    eng::GameObject* go = engine().CreateObject("Side Camera");
    eng::Ref<eng::Camera> cam = go->AddComponent<eng::Camera>();
    AdsManager::ChangeAdvertyCamera(cam);
    engine().Destroy(go);
    // The step lets the destruction complete. `cam` is still held, but it now refers to a
    // destroyed camera, which must be treated like null.
    Step();
    AdsManager::ChangeAdvertyCamera(cam);
    // Two refusals, for the null camera and for the destroyed one. The single SetMainCamera in the
    // journal is the live camera's, so neither refusal reached the SDK. No in-game ad had been
    // made for the accepted change.
    EXPECT_EQ(Count(std::string(kError) + "Cannot set null as a Adverty main camera!"), 2);
    EXPECT_EQ(Count(I("Side Camera is set to Adverty main camera")), 1);
    EXPECT_EQ(CallNames(svc::Sdk::InGameAd), (std::vector<std::string>{"SetMainCamera"}));
}

TEST_F(AdsManagerTest, BeforeAndAfterEventsAreSharedByBothFormatNames) {
    int before = 0;
    // The plus sign turns the lambda into a plain function pointer, which can be compared; that is
    // how Remove finds the handler added before.
    auto handler = +[] {};
    // Removing a handler that is not there does nothing, so Remove followed by Add keeps a single
    // registration however often it is repeated.
    AdsManager::OnBeforeInterstitial().Remove(handler);
    AdsManager::OnBeforeInterstitial().Add(handler);
    AdsManager::OnBeforeRewarded().Remove(handler);
    AdsManager::OnBeforeRewarded().Add(handler);
    EXPECT_EQ(AdsManager::OnBeforeInterstitial().Count(), 1u);
    // Added under the rewarded name, yet it ends at 2 after one interstitial and one rewarded
    // show, since both names lead to the same event.
    AdsManager::OnBeforeRewarded().Add("count", [&] { ++before; });

    ads().adInitializationDelay = 0;
    // With the default 30 s the interval would still be running after one step; 0 lets the
    // interstitial show at once.
    ads().interstitialInterval = 0;
    AdsManager::Initialize(AdType::All);
    Step();
    EXPECT_TRUE(AdsManager::ShowInterstitial());
    EXPECT_TRUE(AdsManager::ShowRewarded([] {}));
    EXPECT_EQ(before, 2);
}

TEST_F(AdsManagerTest, TheRewardedLoadedEventIsForwardedWhileARewardedObjectExists) {
    int loaded = 0;
    AdsManager::OnRewardedAdLoaded().Add("probe", [&] { ++loaded; });
    ads().adInitializationDelay = 0;
    AdsManager::Initialize(AdType::All);
    Step();
    EXPECT_EQ(loaded, 1);
    // A level change removes and adds it again: still one.
    AdsManager::ChangeAdUnitLevel(AdType::Rewarded, AdUnitLevel::Backup);
    Step();
    // The new object's own load adds one. A forwarding handler left over from the disposed object
    // would have made it 3.
    EXPECT_EQ(loaded, 2);
}

TEST_F(AdsManagerTest, GetTimeUntilNextInterstitialIsNegativeLongAfterTheLastClose) {
    ads().adInitializationDelay = 0;
    AdsManager::Initialize(AdType::Interstitial);
    // 400 steps of 0.25 s are 100 s. No ad was closed, so the interval counts from 0, and 30 - 100
    // gives -70: the result is not held at zero, and callers must read a negative value as "due".
    for (int i = 0; i < 400; ++i) engine().Step(0.25);
    EXPECT_FLOAT_EQ(AdsManager::GetTimeUntilNextInterstitial(), 30.0f - 100.0f);
}

class AdsShippedSettingsTest : public test::AdsTest {
protected:
    // The game's own settings asset, read from its assets folder, at level Info so that every line shows.
    AdsShippedSettingsTest() : AdsTest(false) {
        // The root has to be set before the settings are looked up, since they are read from this
        // folder. The base registers no settings of its own here, which would otherwise take the
        // place of the shipped ones.
        engine().Service<eng::Assets>().SetRoot(MS_ASSETS_DIR);
        shipped = Vellumark::CorvessaSettings::Instance();
        shipped->logLevel = Vellumark::LogLevel::Info;
        // Zero days of retention select level Default for the formats, which is why the banner id
        // checked at the end is the backup one.
        shipped->adSettings.InitializeWithDays(0);
    }
    std::shared_ptr<Vellumark::CorvessaSettings> shipped;
};

TEST_F(AdsShippedSettingsTest, TheShippedSettingsCreateEachFormatTwoSecondsApartOnTheRealTimeClock) {
    ASSERT_TRUE(shipped);
    std::vector<std::pair<double, std::string>> timed;
    // This sink captures local variables by reference, so it must be removed before the test
    // returns.
    const int sink = eng::Log::AddSink([&](eng::LogChannel, std::string_view text) {
        timed.emplace_back(engine().time().unscaledTime, std::string(text));
    });
    int initialized = 0;
    double initializedAt = -1;
    AdsManager::OnInitialized().Add("probe", [&] {
        ++initialized;
        initializedAt = engine().time().unscaledTime;
    });
    engine().SetTimeScale(0);  // behind the no-internet popup the pauses go on
    AdsManager::Initialize(AdType::All);
    for (int i = 0; i < 40; ++i) engine().Step(0.25);
    // Removed before the checks, so that nothing logged later can reach `timed` and no early
    // return can leave the sink behind.
    eng::Log::RemoveSink(sink);
    auto at = [&](const std::string& line) {
        for (const auto& [t, text] : timed)
            if (text == kInfo + line) return t;
        return -1.0;
    };
    EXPECT_EQ(at("Initializing APS"), 0);
    EXPECT_EQ(at("First Ad type: CreateBanner"), 0);
    // Each bid is requested at the moment its format is created, so header bidding does not shift
    // the 0, 2 and 4 of the stages.
    EXPECT_EQ(at("Loading APS Banner"), 0);
    EXPECT_EQ(at("Second Ad Type: CreateInterstitial"), 2);
    EXPECT_EQ(at("Loading APS Interstitial"), 2);
    EXPECT_EQ(at("Third Ad Type: CreateRewarded"), 4);
    EXPECT_EQ(at("Loading APS Rewarded Ad"), 4);
    // The shipped asset has an audio-ad key: the audio logo ad, then its pause.
    EXPECT_EQ(at("Creating PlayOn"), 6);
    // The logo ad was made at 6 and, like the formats, is followed by a pause. That makes four
    // pauses of 2 s, so the in-game ad and the initialized event come at 8 instead of 6.
    EXPECT_EQ(at("Initializing Adverty"), 8);
    EXPECT_EQ(at("Creating Adverty"), 8);
    EXPECT_EQ(initialized, 1);
    EXPECT_EQ(initializedAt, 8);
    // The banner after its bid (one frame), shown at once; the first run's ids are the backup ids.
    EXPECT_TRUE(svc::Mediation::BannerShown("placeholder-bn-backup-0001"));
    EXPECT_TRUE(AdsManager::interstitial() && AdsManager::rewarded() && AdsManager::adverty());
}

}  // namespace
