// The stand-ins of the start-up's outside SDKs: keys recorded only as given, the mediation's ready event
// and the audio-ad SDK's start answered on the main thread a frame later, the social SDK's answers.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/core/Journal.h"
#include "services/AudioAd.h"
#include "services/DataProcessing.h"
#include "services/MediationSdk.h"
#include "services/Social.h"
#include "services/StandIns.h"
#include "tests/support/EngineFixture.h"

namespace {

using nlohmann::json;

// Needs a running engine because several of these SDKs answer only when a frame is stepped.
class StartupStandInsTest : public test::EngineTest {
protected:
    StartupStandInsTest() {
        svc::StandIns::ResetAll();
        eng::Journal::Clear();
    }
    ~StartupStandInsTest() override { svc::StandIns::ResetAll(); }
    // Returns just the JSON of one channel, so indexes count that channel's entries alone.
    static std::vector<json> Calls(const char* channel) { return eng::Journal::Entries(channel); }
};

TEST_F(StartupStandInsTest, KeysAreRecordedAsGivenNeverAsText) {
    svc::MediationSdk::SetSdkKey("placeholder-mediation-key");
    svc::MediationSdk::SetSdkKey("");
    svc::AudioAd::Initialize("placeholder-audio-key", "");
    EXPECT_EQ(Calls("mediation")[0], (json{{"call", "SetSdkKey"}, {"keyGiven", true}}));
    EXPECT_EQ(Calls("mediation")[1], (json{{"call", "SetSdkKey"}, {"keyGiven", false}}));
    // The audio-ad channel starts at 0 again, whatever the mediation channel holds.
    EXPECT_EQ(Calls("audio-ad")[0],
              (json{{"call", "Initialize"}, {"apiKeyGiven", true}, {"storeIdGiven", false}}));
    for (const auto& e : eng::Journal::Entries())
        EXPECT_EQ(e.data.dump().find("placeholder"), std::string::npos);
}

TEST_F(StartupStandInsTest, TheMediationSdkTurnsReadyAtTheNextFrameUnlessToldOtherwise) {
    int ready = 0;
    // Added before the start, so the handler is in place when the event is raised.
    svc::MediationSdk::SdkInitialized().Add("probe", [&](const svc::MediationSdkConfiguration&) { ++ready; });
    svc::MediationSdk::InitializeSdk();
    EXPECT_EQ(ready, 0);
    Step(1);
    EXPECT_EQ(ready, 1);
    EXPECT_TRUE(svc::MediationSdk::IsInitialized());

    // The scripted answer suppresses the event of the second start.
    svc::StandIns::Script(svc::Sdk::Mediation, svc::MediationSdk::kInitializeCall, "NeverReady");
    svc::MediationSdk::InitializeSdk();
    // The default needs one frame; five without an event show that it is not merely late.
    Step(5);
    EXPECT_EQ(ready, 1);
}

TEST_F(StartupStandInsTest, TheReadyDelayCountsRealTime) {
    int ready = 0;
    svc::MediationSdk::SdkInitialized().Add("probe", [&](const svc::MediationSdkConfiguration&) { ++ready; });
    svc::MediationSdk::SetReadyDelay(0.5);
    svc::MediationSdk::InitializeSdk();
    // Stops game time while the delay is already running. It still ends between 0.4 s and 0.6 s,
    // so it counts real time.
    engine().SetTimeScale(0);
    StepSeconds(0.4);
    EXPECT_EQ(ready, 0);
    StepSeconds(0.2);
    EXPECT_EQ(ready, 1);
}

TEST_F(StartupStandInsTest, AResetDropsAnAnswerOnItsWay) {
    int finished = 0;
    svc::AudioAd::InitializationFinished().Add("probe", [&] { ++finished; });
    svc::AudioAd::Initialize("k", "s");
    // Comes between the call and the frame that would answer it.
    svc::StandIns::ResetAll();
    // Steps one frame more than an answer needs, so a late one would be noticed.
    Step(2);
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(svc::AudioAd::IsInitialized());
}

TEST_F(StartupStandInsTest, TheSocialSdkStartsCallsBackAndCanBeToldToFail) {
    int callbacks = 0;
    svc::Social::Init([&] { ++callbacks; });
    // Init only asks for the start; the state changes together with the callback a frame later.
    EXPECT_FALSE(svc::Social::IsInitialized());
    Step(1);
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(svc::Social::IsInitialized());

    // From here on calls throw straight at the caller instead of reporting through the callback,
    // although the SDK has already started.
    svc::Social::SetFailing(true);
    EXPECT_THROW(svc::Social::ActivateApp(), std::runtime_error);
    EXPECT_THROW(svc::Social::Init({}), std::runtime_error);
}

TEST_F(StartupStandInsTest, DataProcessingOptionsAreKeptAsSet) {
    // The options are optional so that never set and set to an empty list stay different states.
    EXPECT_FALSE(svc::DataProcessing::Options());
    svc::DataProcessing::SetDataProcessingOptions({});
    // Must hold before the next line dereferences the options.
    ASSERT_TRUE(svc::DataProcessing::Options());
    EXPECT_TRUE(svc::DataProcessing::Options()->empty());
    EXPECT_EQ(Calls("data-processing")[0],
              (json{{"call", "SetDataProcessingOptions"}, {"options", json::array()}}));
}

}  // namespace
