// The SDK's start-up: the banner and the log order, the consent passed on, the start of the social,
// attribution and mediation SDKs in one journal, the ready event, the skip offsets through the Android
// bridge and the revenue forwarding with its milestones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/Journal.h"
#include "engine/world/Engine.h"
#include "engine/world/GameObject.h"
#include "sdk/Corvessa.h"
#include "sdk/CorvessaAppTracking.h"
#include "sdk/HyBidWorkaround.h"
#include "sdk/SingularAdDataSender.h"
#include "sdk/ads/AdsManager.h"
#include "sdk/ads/Banner.h"
#include "services/AndroidBridge.h"
#include "services/Attribution.h"
#include "services/DataProcessing.h"
#include "services/Mediation.h"
#include "services/MediationSdk.h"
#include "services/Social.h"
#include "services/StandIns.h"
#include "tests/sdk/ads/AdsFixture.h"

namespace {

using nlohmann::json;
using Vellumark::AdsManager;
using Vellumark::Corvessa;

constexpr const char* kMaxKey = "placeholder-max-key-aaaaaaaaaaaaaaaa";
constexpr const char* kSingularKey = "placeholder_00000000";
constexpr const char* kSingularSecret = "placeholder-secret-bbbbbbbbbbbbbbbb";
constexpr const char* kHyBid = "net.pubnative.lite.sdk.HyBid";

// The text for the fixture's settings as they stand: level Info, test mode off, retention 0. The
// line breaks are part of it, so the whole banner is one log entry, compared as one string.
const std::string kBanner =
    "\n================== Corvessa 3.0.22 ==================\n"
    "    Log Level: Info\n"
    "    Test Mode: False\n"
    "    Retention: 0\n"
    "========================================================";

class CorvessaTest : public test::AdsTest {
protected:
    // The keys come from the environment and have to be there before Start runs. A derived fixture
    // passes false to leave out the settings asset, but gets the same keys.
    explicit CorvessaTest(bool withSettings = true) : AdsTest(withSettings) {
        setenv("CORVESSA_MAX_KEY", kMaxKey, 1);
        setenv("CORVESSA_SINGULAR_API_KEY", kSingularKey, 1);
        setenv("CORVESSA_SINGULAR_SECRET_KEY", kSingularSecret, 1);
    }

    // The start as the engine runs it: the skip offsets before the scene, the start-up after it, then
    // frames (the ready event arrives at the first).
    void Start(int frames = 1) {
        Vellumark::HyBidWorkaround::SetOffset();
        Corvessa::AfterSceneLoad();
        Step(frames);
    }

    // Every stand-in entry in journal order as "<sdk> <call>" ("<sdk> answer:<name>", "<sdk>
    // event:<name>").
    static std::vector<std::string> Road() {
        std::vector<std::string> out;
        for (const auto& e : eng::Journal::Entries()) {
            if (!svc::SdkFromName(e.channel)) continue;
            const json& d = e.data;
            // The key an entry carries tells its kind, tried in the order call, answer, event. A
            // call named Init on the channel social becomes "social Init".
            std::string what = d.contains("call")     ? d["call"].get<std::string>()
                               : d.contains("answer") ? "answer:" + d["answer"].get<std::string>()
                                                      : "event:" + d["event"].get<std::string>();
            out.push_back(e.channel + " " + what);
        }
        return out;
    }
    // Cuts the road after the first entry equal to last, keeping that entry. If it isn't there the
    // whole road comes back, so a failed comparison shows everything that happened.
    static std::vector<std::string> Until(std::vector<std::string> road, const std::string& last) {
        for (size_t i = 0; i < road.size(); ++i)
            if (road[i] == last) return {road.begin(), road.begin() + static_cast<std::ptrdiff_t>(i) + 1};
        return road;
    }
    static void ExpectNoSecrets() {
        for (const auto& e : eng::Journal::Entries()) {
            // The whole entry is searched as text, so a key is found in whichever field it turns
            // up, even inside a longer string.
            const std::string text = e.data.dump();
            for (const char* secret : {kMaxKey, kSingularKey, kSingularSecret})
                EXPECT_EQ(text.find(secret), std::string::npos) << e.channel << " " << text;
        }
    }
    void ExpectNoSecretsLogged() {
        for (const auto& l : Lines())
            for (const char* secret : {kMaxKey, kSingularKey, kSingularSecret})
                EXPECT_EQ(l.find(secret), std::string::npos) << l;
    }
    // The skip offsets' Java classes, present; `failing` names a call that throws ("<init>" for the
    // Integer's constructor).
    static void ScriptHyBid(const std::string& failing = "") {
        // The handlers are called later, when the offsets are set, so they hold their own copy of
        // the name.
        svc::AndroidBridge::ScriptClassCalls("java.lang.Integer", [failing](const svc::JavaCall&) {
            if (failing == "<init>") throw std::runtime_error("no Integer");
            return svc::JavaValue{};
        });
        svc::AndroidBridge::ScriptClass(kHyBid, [failing](std::string_view method, const auto&) {
            // Throws for the one named method only, so the calls made before it succeed and show
            // how far the code got.
            if (method == failing) throw std::runtime_error("refused");
            return svc::JavaValue{};
        });
    }
};

// Follows one complete start twice: first through the log lines, then through the journal's order
// of calls. The one frame that Start steps matters, since the answers to the social and mediation
// starts arrive in it and the activation and the first ad format wait for them.
TEST_F(CorvessaTest, TheFullStartAtInfoLogsAndCallsInItsOrder) {
    Start();
    const std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 8u);
    // No Java classes on this machine: the skip offsets fail with the bridge's text and start-up goes on.
    EXPECT_EQ(lines[0], "Java class 'net.pubnative.lite.sdk.HyBid' is not available on this platform");
    EXPECT_EQ(lines[1], kBanner);
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 9),
              (std::vector<std::string>{
                  "[CORVESSA][INFO] Consent status: True", "[CORVESSA][INFO] Initializing Facebook SDK",
                  "[CORVESSA][INFO] Initializing Singular SDK", "[CORVESSA][INFO] Initializing MaxSDK",
                  "[CORVESSA][INFO] Preparing Ads Manager", "[CORVESSA][INFO] Initializing AdsManager..",
                  "[CORVESSA][INFO] IS Ad Unit Level: Default\nRV Ad Unit Level: "
                  "Default\nBN Ad Unit Level: Default"}));

    // One journal across the SDKs: consent, data-processing options, social, attribution, the mediation
    // key and start; then, a frame later, the social callback and the ready event with the staged
    // creation's first format.
    EXPECT_EQ(
        Until(Road(), "mediation CreateBanner"),
        (std::vector<std::string>{
            "android class", "mediation SetHasUserConsent", "mediation SetDoNotSell",
            "data-processing SetDataProcessingOptions", "social IsInitialized", "social Init",
            "attribution Init", "attribution RegisterForAdNetworkAttribution", "mediation SetSdkKey",
            "mediation InitializeSdk", "social answer:Init", "social IsInitialized", "social ActivateApp",
            "mediation answer:InitializeSdk", "mediation event:SdkInitialized", "mediation CreateBanner"}));
    auto mediation = Calls(svc::Sdk::Mediation);
    EXPECT_EQ(mediation[0], (json{{"call", "SetHasUserConsent"}, {"consent", true}}));
    EXPECT_EQ(mediation[1], (json{{"call", "SetDoNotSell"}, {"doNotSell", false}}));
    // The journal notes only that a key was given, which is why ExpectNoSecrets can hold for these
    // entries.
    EXPECT_EQ(mediation[2], (json{{"call", "SetSdkKey"}, {"keyGiven", true}}));
    EXPECT_EQ(Calls(svc::Sdk::DataProcessing)[0],
              (json{{"call", "SetDataProcessingOptions"}, {"options", json::array()}}));
    EXPECT_EQ(Calls(svc::Sdk::Attribution)[0],
              (json{{"call", "Init"}, {"apiKeyGiven", true}, {"secretGiven", true}}));
    EXPECT_EQ(AdsManager::US_PRIVACY_STRING(), "1---");
    EXPECT_TRUE(AdsManager::HAS_USER_CONSENT());
    EXPECT_TRUE(Corvessa::isInitialized());
    EXPECT_NE(AdsManager::banner(), nullptr);
    ASSERT_NE(svc::AttributionSdk::Instance(), nullptr);
    EXPECT_EQ(svc::AttributionSdk::Instance()->gameObject().Name(), "SingularSDKObject");
    ExpectNoSecrets();
    ExpectNoSecretsLogged();
}

TEST_F(CorvessaTest, AtLevelWarningOnlyTheSkipOffsetLineAndTheBannerAppear) {
    // Set before Start, because the banner is built from the settings during the start.
    settings().logLevel = Vellumark::LogLevel::Warning;
    settings().isTestMode = true;
    ScriptHyBid();
    // Ten frames give the ready event and the steps after it time to run, so their info lines
    // would show here if the level let them through.
    Start(10);
    // Both lines lack the SDK's level prefix and appear although Warning holds back the info
    // lines.
    EXPECT_EQ(Lines(), (std::vector<std::string>{
                           "[FIX] Setting HyBid skip offset set to 5s",
                           "\n================== Corvessa 3.0.22 ==================\n    Log Level: Warning\n"
                           "    Test Mode: True\n    Retention: 0\n"
                           "========================================================"}));
    EXPECT_TRUE(Corvessa::isInitialized());
}

TEST_F(CorvessaTest, TheBannerShowsTheLevelsNameTestModeAndRetention) {
    EXPECT_EQ(Corvessa::Banner("None", true, 12),
              "\n================== Corvessa 3.0.22 ==================\n    Log Level: None\n"
              "    Test Mode: True\n    Retention: 12\n"
              "========================================================");
    EXPECT_EQ(std::string(Corvessa::Version), "3.0.22");
}

TEST_F(CorvessaTest, NotReadyUntilTheMediationSdkReportsReady) {
    // Holds back the answer to the initialise call, so the frames below pass without a ready
    // event.
    svc::StandIns::Hold(svc::Sdk::Mediation, svc::MediationSdk::kInitializeCall);
    int hookRuns = 0;
    Corvessa::onCorvessaInitialized() = [&] { ++hookRuns; };
    Start(30);
    EXPECT_FALSE(Corvessa::isInitialized());
    EXPECT_EQ(AdsManager::banner(), nullptr);
    EXPECT_EQ(hookRuns, 0);
    EXPECT_EQ(Count("[CORVESSA][INFO] Preparing Ads Manager"), 0);
    // The game's calls meanwhile get the facade's not-created replies.
    EXPECT_FALSE(AdsManager::ShowInterstitial());
    // Scripting an answer releases the held call; the ready event then arrives on the next frame.
    svc::StandIns::Script(svc::Sdk::Mediation, svc::MediationSdk::kInitializeCall, "Ready");
    Step(1);
    EXPECT_TRUE(Corvessa::isInitialized());
    EXPECT_EQ(hookRuns, 1);
}

TEST_F(CorvessaTest, ReadyTwiceKeepsOneRevenueHandlerAndRunsTheHookOnce) {
    int hookRuns = 0;
    Corvessa::onCorvessaInitialized() = [&] { ++hookRuns; };
    Start();
    svc::MediationSdk::RaiseSdkInitialized();
    auto& events = svc::Mediation::Events();
    // A count of 2 would mean that each paid ad is reported to attribution twice.
    EXPECT_EQ(events.InterstitialRevenuePaid.Count(), 1u);
    EXPECT_EQ(events.RewardedRevenuePaid.Count(), 1u);
    EXPECT_EQ(events.BannerRevenuePaid.Count(), 1u);
    EXPECT_EQ(hookRuns, 1);
    // The hook is emptied once it has run, which is what keeps the count at 1.
    EXPECT_FALSE(Corvessa::onCorvessaInitialized());
    // The facade is prepared and asked to start again; it answers as it does to a second request.
    EXPECT_EQ(Count("[CORVESSA][INFO] Preparing Ads Manager"), 2);
    EXPECT_EQ(Count("[CORVESSA][WARN] AdsManager is already initializing or initialized!"), 1);
    // One revenue event, one record.
    svc::MediationAdInfo info{"rv-backup", "REWARDED", "net", "placement", 0.02};
    events.RewardedRevenuePaid.Raise("rv-backup", info);
    EXPECT_EQ(Count(svc::Sdk::Attribution, "AdRevenue"), 1);
}

TEST_F(CorvessaTest, AHookThatArmsItselfAgainStaysArmedForTheNextReadyEvent) {
    int hookRuns = 0;
    // The lambda captures itself by reference and arms a copy. The copies refer to this test's
    // locals and may run only while the test does.
    std::function<void()> hook = [&] {
        ++hookRuns;
        // This assignment survives only because the slot is cleared before the hook is called;
        // clearing it afterwards would wipe out the new hook.
        Corvessa::onCorvessaInitialized() = hook;
    };
    Corvessa::onCorvessaInitialized() = hook;
    Start();
    EXPECT_EQ(hookRuns, 1);
    EXPECT_TRUE(Corvessa::onCorvessaInitialized());
    svc::MediationSdk::RaiseSdkInitialized();
    EXPECT_EQ(hookRuns, 2);
}

TEST_F(CorvessaTest, WithInitializeOnLoadOffTheFacadeIsPreparedButNothingIsMade) {
    ads().initializeOnLoad = false;
    Start(300);
    EXPECT_TRUE(Corvessa::isInitialized());
    EXPECT_EQ(Count("[CORVESSA][INFO] Preparing Ads Manager"), 1);
    EXPECT_FALSE(AdsManager::isInitializeRequested());
    EXPECT_EQ(AdsManager::banner(), nullptr);
    EXPECT_EQ(AdsManager::interstitial(), nullptr);
    // An explicit request works although the automatic one is off, and the banner exists without a
    // further frame.
    AdsManager::Initialize(Vellumark::AdType::All);
    EXPECT_NE(AdsManager::banner(), nullptr);
}

TEST_F(CorvessaTest, AnEarlierAttributionObjectIsReplaced) {
    // Plays the part of an object left by an earlier start; its component becomes the current
    // instance, as the next check confirms.
    eng::GameObject* old = engine().CreateObject("SingularSDKObject");
    old->AddComponent<svc::AttributionSdk>();
    ASSERT_EQ(svc::AttributionSdk::Instance()->gameObject().Name(), "SingularSDKObject");
    svc::AttributionSdk* before = svc::AttributionSdk::Instance();
    Start();
    ASSERT_NE(svc::AttributionSdk::Instance(), nullptr);
    // The old and the new object bear the same name, so only the pointer tells a replacement from
    // the one kept.
    EXPECT_NE(svc::AttributionSdk::Instance(), before);
    EXPECT_EQ(svc::AttributionSdk::Instance()->gameObject().Name(), "SingularSDKObject");
}

// GoogleTest builds a fixture with its default constructor, so the choice of no settings needs a
// class of its own.
class CorvessaWithoutSettingsTest : public CorvessaTest {
protected:
    CorvessaWithoutSettingsTest() : CorvessaTest(false) {}
};

TEST_F(CorvessaWithoutSettingsTest, TheStartUsesTheDefaultsAndStillStartsTheSdks) {
    Start(5);
    const auto lines = Lines();
    // The lookup's lines, then the banner of a new asset's defaults.
    bool banner = false;
    // The lookup's lines come first and their number isn't checked, so the banner is searched for
    // instead of being taken from a fixed position.
    for (const auto& l : lines)
        banner |= l ==
                  "\n================== Corvessa 3.0.22 ==================\n    Log Level: Warning\n"
                  "    Test Mode: False\n    Retention: 0\n"
                  "========================================================";
    EXPECT_TRUE(banner);
    EXPECT_EQ(Count(svc::Sdk::Social, "Init"), 1);
    EXPECT_EQ(Count(svc::Sdk::Attribution, "Init"), 1);
    EXPECT_EQ(Count(svc::Sdk::Mediation, "InitializeSdk"), 1);
    // initializeOnLoad counts as on: the facade was asked to start and stopped for want of settings.
    EXPECT_TRUE(Corvessa::isInitialized());
    // A request alone makes no ads: without settings the flag is set but no banner is created.
    EXPECT_TRUE(AdsManager::isInitializeRequested());
    EXPECT_EQ(AdsManager::banner(), nullptr);
}

// --- the social SDK ---------------------------------------------------------------------------------

TEST_F(CorvessaTest, TheSocialSdkAlreadyStartedIsOnlyActivated) {
    svc::Social::SetInitialized(true);
    Start();
    EXPECT_EQ(CallNames(svc::Sdk::Social), (std::vector<std::string>{"IsInitialized", "ActivateApp"}));
}

TEST_F(CorvessaTest, TheSocialSdkStartsAndItsCallbackActivatesTheApp) {
    Start();
    // IsInitialized is asked twice: once to decide whether Init is needed, and again in the
    // callback to decide between activating and warning.
    EXPECT_EQ(CallNames(svc::Sdk::Social), (std::vector<std::string>{"IsInitialized", "Init", "answer:Init",
                                                                     "IsInitialized", "ActivateApp"}));
    EXPECT_EQ(Count("[CORVESSA][WARN] Failed to Initialize the Facebook SDK"), 0);
}

TEST_F(CorvessaTest, ASocialStartThatFindsItNotStartedWarns) {
    // The answer still arrives, but the second check then finds the SDK not started, so
    // ActivateApp is missing from the calls below.
    svc::StandIns::Script(svc::Sdk::Social, svc::Social::kInitCall, "NotInitialized");
    Start();
    EXPECT_EQ(CallNames(svc::Sdk::Social),
              (std::vector<std::string>{"IsInitialized", "Init", "answer:Init", "IsInitialized"}));
    EXPECT_EQ(Count("[CORVESSA][WARN] Failed to Initialize the Facebook SDK"), 1);
}

TEST_F(CorvessaTest, AFailingSocialCallIsLoggedAndTheStartGoesOn) {
    // Makes the social calls fail with an exception. It is caught within the social step, so the
    // attribution and mediation starts after it still run. The warning given here is worded
    // differently from the one the callback gives.
    svc::Social::SetFailing(true);
    Start();
    EXPECT_EQ(log().Count(eng::LogChannel::Exception,
                          "FacebookInitializer.Initialize: The social SDK failed (scripted)"),
              1);
    EXPECT_EQ(Count("[CORVESSA][WARN] Failed to initialize Facebook SDK"), 1);
    EXPECT_EQ(Count(svc::Sdk::Attribution, "Init"), 1);
    EXPECT_TRUE(Corvessa::isInitialized());
}

// --- the skip offsets -------------------------------------------------------------------------------

TEST_F(CorvessaTest, TheSkipOffsetsGoToBothStaticMethodsAsOneInteger) {
    ScriptHyBid();
    Vellumark::HyBidWorkaround::SetOffset();
    auto android = Calls(svc::Sdk::Android);
    ASSERT_EQ(android.size(), 4u);
    EXPECT_EQ(android[0], (json{{"call", "class"}, {"class", kHyBid}}));
    EXPECT_EQ(android[1], json::parse(R"({"call": "new", "class": "java.lang.Integer", "args": [5]})"));
    EXPECT_EQ(android[2]["name"], "setHtmlInterstitialSkipOffset");
    // The journal shows an object argument by its class, not its value; the 5 is visible only
    // where the Integer is made.
    EXPECT_EQ(android[2]["args"], json::parse(R"([{"object": "java.lang.Integer"}])"));
    EXPECT_EQ(android[3]["name"], "setVideoInterstitialSkipOffset");
    EXPECT_EQ(Lines(), (std::vector<std::string>{"[FIX] Setting HyBid skip offset set to 5s"}));
}

TEST_F(CorvessaTest, EachFailingStepOfTheSkipOffsetsLogsItsTextAndStops) {
    // One step that fails and what it leaves behind. The call count includes the failing call, so
    // a refusal by the html method gives 3: the class, the Integer and that method, with the video
    // method not reached.
    struct Case {
        std::string failing;
        size_t calls;  // bridge calls made
        std::string line;
    };
    const std::vector<Case> cases{
        {"absent", 1, "Java class 'net.pubnative.lite.sdk.HyBid' is not available on this platform"},
        {"<init>", 2, "java.lang.Integer.<init>: no Integer"},
        {"setHtmlInterstitialSkipOffset", 3,
         "net.pubnative.lite.sdk.HyBid.setHtmlInterstitialSkipOffset: refused"},
        {"setVideoInterstitialSkipOffset", 4,
         "net.pubnative.lite.sdk.HyBid.setVideoInterstitialSkipOffset: refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        svc::AndroidBridge::ClearClasses();
        if (c.failing != "absent") ScriptHyBid(c.failing);
        ClearCalls();
        // The log isn't cleared between cases, so only the lines from here on belong to this one.
        const size_t from = LineCount();
        Vellumark::HyBidWorkaround::SetOffset();
        EXPECT_EQ(Calls(svc::Sdk::Android).size(), c.calls);
        EXPECT_EQ(LinesFrom(from), (std::vector<std::string>{c.line}));
        // The failure is reported as plain info. The texts differ between cases, so a count over
        // the whole log is still 1.
        EXPECT_EQ(log().Count(eng::LogChannel::Info, c.line), 1);
    }
}

TEST_F(CorvessaTest, TrackingConsentIsGrantedAtOnce) {
    // No frame is stepped between the request and the check, so the answer has to come within the
    // call.
    std::vector<bool> answers;
    Vellumark::CorvessaAppTracking::RequestTrackingAuthorization(
        [&](bool allowed) { answers.push_back(allowed); });
    Vellumark::CorvessaAppTracking::RequestTrackingAuthorization({});
    EXPECT_EQ(answers, (std::vector<bool>{true}));
}

// --- revenue forwarding -----------------------------------------------------------------------------

TEST_F(CorvessaTest, RevenueIsForwardedWithMilestonesAtTheFifthAndTenth) {
    struct Row {
        const char* format;
        std::vector<std::string> events;  // milestone events sent by this revenue event
    };
    // The revenue events in the order they are sent: 11 rounds of rewarded, banner and native,
    // then 11 interstitials, 44 in all. RV_5 belongs to the fifth round, at index 4 x 3 = 12, and
    // IS_5 to the fifth interstitial, at index 33 + 4 = 37. Banner and native events are forwarded
    // too but advance neither count.
    std::vector<Row> steps;
    // Running on to 11 shows that nothing is sent between the milestones or right after the tenth.
    for (int i = 1; i <= 11; ++i) {
        std::vector<std::string> ev;
        if (i == 5) ev = {"RV_5"};
        if (i == 10) ev = {"RV_10"};
        steps.push_back({"REWARDED", ev});
        steps.push_back({"BANNER", {}});
        steps.push_back({"NATIVE", {}});
    }
    for (int i = 1; i <= 11; ++i)
        steps.push_back({"INTER", i == 5    ? std::vector<std::string>{"IS_5"}
                                  : i == 10 ? std::vector<std::string>{"IS_10"}
                                            : std::vector<std::string>{}});
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        ClearCalls();
        svc::MediationAdInfo info{"unit-" + std::to_string(i), steps[i].format, "network", "place", 0.5 + i};
        // The first argument has no effect on the record: the unit id checked below comes from
        // info.
        Vellumark::SingularAdDataSender::SendAdData("ignored", info);
        auto calls = Calls(svc::Sdk::Attribution);
        // Stops here on a wrong number, as the loop below indexes calls by it.
        ASSERT_EQ(calls.size(), 1 + steps[i].events.size());
        EXPECT_EQ(calls[0], (json{{"call", "AdRevenue"},
                                  {"adPlatform", "AppLovin"},
                                  {"currency", "USD"},
                                  {"revenue", 0.5 + i},
                                  {"adUnitId", "unit-" + std::to_string(i)},
                                  {"networkName", "network"},
                                  {"placementName", "place"}}));
        for (size_t k = 0; k < steps[i].events.size(); ++k)
            EXPECT_EQ(calls[1 + k]["name"], steps[i].events[k]);
    }
    // Both counts go on past the last milestone instead of starting again.
    EXPECT_EQ(Vellumark::SingularAdDataSender::RV_COUNT(), 11);
    EXPECT_EQ(Vellumark::SingularAdDataSender::IS_COUNT(), 11);
}

}  // namespace
