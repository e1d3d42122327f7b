// The road of the ads start-up on the authored Game scene, in process: the skip offsets before the scene,
// then after it the banner, the consent, the social, attribution and mediation starts, and on the
// mediation's ready event the staged creation with the audio logo ad; no key or secret anywhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/core/Journal.h"
#include "engine/data/Data.h"
#include "framework/GameKinds.h"
#include "sdk/Corvessa.h"
#include "sdk/Sdk.h"
#include "sdk/ads/AdsManager.h"
#include "services/StandIns.h"
#include "tests/support/SdkFixture.h"

namespace {

constexpr const char* kSecrets[] = {"placeholder-max-key-dddddddddddddd", "placeholder_11111111",
                                    "placeholder-secret-eeeeeeeeeeeeee", "placeholder-audio-ad-key-0001",
                                    "placeholder-in-game-ad-key-0001"};

class AdsStartRoadTest : public test::SdkTest {
protected:
    void SetUp() override {
        setenv("CORVESSA_MAX_KEY", kSecrets[0], 1);
        setenv("CORVESSA_SINGULAR_API_KEY", kSecrets[1], 1);
        setenv("CORVESSA_SINGULAR_SECRET_KEY", kSecrets[2], 1);
        RegisterGameKinds();
        Vellumark::RegisterSdk();
        engine().Service<eng::Assets>().SetRoot(MS_ASSETS_DIR);
        ASSERT_TRUE(eng::RegisterSceneFiles(engine(), MS_ASSETS_DIR));
    }
    // The stand-ins' calls of the start-up's road, in journal order, as "<sdk> <call>".
    static std::vector<std::string> Road() {
        static const std::vector<std::string> kRoad{"SetHasUserConsent",
                                                    "SetDoNotSell",
                                                    "SetDataProcessingOptions",
                                                    "Init",
                                                    "RegisterForAdNetworkAttribution",
                                                    "SetSdkKey",
                                                    "InitializeSdk",
                                                    "CreateBanner",
                                                    "LoadInterstitial",
                                                    "LoadRewarded",
                                                    "CreateAdUnit",
                                                    "Initialize"};
        std::vector<std::string> out;
        for (const auto& e : eng::Journal::Entries()) {
            if (!svc::SdkFromName(e.channel)) continue;
            if (e.channel == "android" && out.empty()) out.push_back("android " + e.data.value("class", ""));
            const std::string call = e.data.value("call", "");
            const std::string event = e.data.value("event", "");
            for (const auto& r : kRoad)
                if (call == r) out.push_back(e.channel + " " + call);
            if (event == "SdkInitialized") out.push_back(e.channel + " event:" + event);
        }
        return out;
    }
};

TEST_F(AdsStartRoadTest, TheGameSceneStartsTheSdkAndItsAdsInOrder) {
    ASSERT_TRUE(engine().Boot("Game"));
    StepSeconds(9);
    EXPECT_TRUE(Vellumark::Corvessa::isInitialized());
    // The skip offsets fail (no Java classes here) and the start goes on; the staged creation follows
    // the ready event: header bidding, the banner, the interstitial, the rewarded ad, the audio logo ad
    // (its consent once its SDK started), the in-game ad.
    EXPECT_EQ(Road(), (std::vector<std::string>{
                          "android net.pubnative.lite.sdk.HyBid", "mediation SetHasUserConsent",
                          "mediation SetDoNotSell", "data-processing SetDataProcessingOptions", "social Init",
                          "attribution Init", "attribution RegisterForAdNetworkAttribution",
                          "mediation SetSdkKey", "mediation InitializeSdk", "mediation event:SdkInitialized",
                          "header-bidding Initialize", "mediation CreateBanner", "mediation LoadInterstitial",
                          "mediation LoadRewarded", "audio-ad CreateAdUnit", "audio-ad Initialize",
                          "audio-ad SetDoNotSell", "in-game-ad Init"}));
    // The banner went out at the shipped level (Warning), so no SDK info lines.
    EXPECT_EQ(log().CountContaining("================== Corvessa 3.0.22 =================="), 1);
    EXPECT_EQ(log().CountContaining("[CORVESSA][INFO]"), 0);
    EXPECT_NE(Vellumark::AdsManager::playOn(), nullptr);
    for (const auto& e : eng::Journal::Entries())
        for (const char* secret : kSecrets)
            EXPECT_EQ(e.data.dump().find(secret), std::string::npos) << e.channel << " " << e.data.dump();
    for (const auto& l : log().Entries())
        for (const char* secret : kSecrets) EXPECT_EQ(l.text.find(secret), std::string::npos) << l.text;
}

}  // namespace
