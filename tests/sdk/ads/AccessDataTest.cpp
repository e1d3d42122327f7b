/*
 * Checks how the ad access data is filled for each platform from the presets and the build's
 * settings, and what it holds when the presets are absent. The fixture registers the presets' kind
 * and sets the application identifier; a test then either points the assets at the shipped files
 * or adds bare settings. Results are compared together with the log lines that show which setup
 * path ran.
 */
#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "sdk/ads/AccessData.h"
#include "tests/support/SdkFixture.h"

namespace {

using Vellumark::AccessData;
using Vellumark::RuntimePlatform;

class AccessDataTest : public test::SdkTest {
protected:
    void SetUp() override {
        Vellumark::AccessPresets::RegisterKind();
        engine().app().identifier = "com.example.app";
    }
    // The shipped presets and settings, the settings' level raised to Info for the run.
    void UseShippedAssets() {
        // The root has to be set before Instance is asked, so that the lookup finds the shipped
        // settings. The level is raised because the expected setup lines are logged at Info. A
        // failed ASSERT_NE leaves this helper only, not the test that called it.
        engine().Service<eng::Assets>().SetRoot(MS_ASSETS_DIR);
        auto settings = Vellumark::CorvessaSettings::Instance();
        ASSERT_NE(settings, nullptr);
        settings->logLevel = Vellumark::LogLevel::Info;
    }
};

TEST_F(AccessDataTest, ThePresetsTakeTheirKeysAndIdsFromTheBuildsSettings) {
    UseShippedAssets();
    struct Case {
        RuntimePlatform platform;
        int32_t platformCode;
        const char* interstitial;
        bool sandbox;
        std::vector<std::string> lines;
    };
    // LinuxPlayer has no preset of its own here: the backup setup logs its failure and falls
    // through to the test setup, which gives placeholder ids, sandbox mode and platform code 1,
    // the same code as Android.
    const std::vector<Case> cases{
        {RuntimePlatform::Android,
         1,
         "0000000000000001",
         false,
         {"[CORVESSA][INFO] BackupSetup for KT - Android"}},
        {RuntimePlatform::IPhonePlayer,
         2,
         "0000000000000004",
         false,
         {"[CORVESSA][INFO] BackupSetup for KT - IPhonePlayer"}},
        {RuntimePlatform::LinuxPlayer,
         1,
         "InterstitialAdUnitID",
         true,
         {"[CORVESSA][INFO] BackupSetup for KT - LinuxPlayer", "[CORVESSA][INFO] BackupSetup failed",
          "[CORVESSA][INFO] TestSetup"}},
    };
    for (const Case& c : cases) {
        // Each case compares the complete list of SDK lines, so lines left from the case before
        // would make it fail.
        log().Clear();
        AccessData d = AccessData::BackupSetup(c.platform);
        EXPECT_EQ(d.Platform, c.platformCode);
        EXPECT_EQ(d.InterstitialAdUnitId, c.interstitial);
        EXPECT_EQ(d.AdvertySandboxMode, c.sandbox);
        EXPECT_EQ(d.BundleId, "com.example.app");
        EXPECT_EQ(d.InterstitialInterval, 30);
        EXPECT_EQ(d.Extra, "");
        std::vector<std::string> lines;
        // Keeps the entries that begin with the SDK's prefix, so other engine messages don't
        // disturb the comparison.
        for (const auto& e : log().Entries())
            if (e.text.rfind("[CORVESSA]", 0) == 0) lines.push_back(e.text);
        EXPECT_EQ(lines, c.lines) << Vellumark::RuntimePlatformName(c.platform);
    }
    AccessData test = AccessData::TestSetup();
    EXPECT_EQ(test.OdeeoKey, "00000000-0000-0000-0000-000000000000");
    EXPECT_EQ(test.StoreId, "0000000000");
    EXPECT_EQ(test.BannerAdUnitId, "BannerAdUnitID");
    EXPECT_EQ(test.RewardedAdUnitId, "RewardedAdUnitID");
    EXPECT_FALSE(test.AdvertyKey.empty());
}

TEST_F(AccessDataTest, WithoutThePresetsTheKeysAreEmpty) {
    AddSettings();
    // Missing presets are not an error: the call still returns a record, with its ids left empty.
    AccessData d = AccessData::BackupSetup(RuntimePlatform::Android);
    EXPECT_EQ(d.InterstitialAdUnitId, "");
    EXPECT_EQ(AccessData::TestSetup().OdeeoKey, "");
}

}  // namespace
