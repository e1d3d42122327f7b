/*
 * Checks how the SDK finds its settings asset and what it reports when there is none or more than
 * one. A lookup first asks for assets under the settings' own folder name and only on an empty
 * answer searches all of them; a single match is returned and cached. The tests place assets
 * through AddSettings or as JSON files, call Instance and read the result together with the log
 * lines. The cached object is shared, so a change made through one call is seen by the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/assets/Assets.h"
#include "sdk/CorvessaSettings.h"
#include "sdk/SdkState.h"
#include "tests/support/SdkFixture.h"

namespace {

using Vellumark::CorvessaSettings;
using Vellumark::LogLevel;

constexpr const char* kNotFound = "NOT found, search all";
constexpr const char* kLookupError =
    "[CORVESSA][ERROR] Found 0 or multiple CorvessaSettingss in Resources folder. There should only be one.";

class CorvessaSettingsTest : public test::SdkTest {};

// One placement and what the lookup must make of it. The two flags are independent: a single asset
// elsewhere sets only searchesAll, two in the folder set only error, and no asset at all sets
// both.
struct LookupCase {
    std::vector<std::string> paths;  // where assets are placed
    int found;                       // index into paths of the asset returned, -1 for none
    bool searchesAll;                // the first query finds nothing: "NOT found, search all"
    bool error;
};

class SettingsLookupTest : public test::SdkTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(SettingsLookupTest, TellsNoneOneAndManyApartOnEveryCall) {
    const LookupCase& c = GetParam();
    std::vector<std::shared_ptr<CorvessaSettings>> placed;
    // Kept in the order of the paths, so that found can index this list.
    for (const auto& p : c.paths) placed.push_back(AddSettings(p));
    // The second call shows that an earlier success doesn't silence the lines: the query runs
    // again although an asset is cached.
    for (int call = 0; call < 2; ++call) {
        log().Clear();
        auto got = CorvessaSettings::Instance();
        EXPECT_EQ(got, c.found < 0 ? nullptr : placed[c.found]) << "call " << call;
        EXPECT_EQ(log().Count(eng::LogChannel::Info, kNotFound), c.searchesAll ? 1 : 0);
        EXPECT_EQ(log().Count(eng::LogChannel::Error, kLookupError), c.error ? 1 : 0);
        // The total rules out further lines. Each flag counts as 0 or 1, so the case without
        // assets expects 2.
        EXPECT_EQ(log().Entries().size(), size_t(c.searchesAll) + size_t(c.error));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Placements, SettingsLookupTest,
    ::testing::Values(LookupCase{{"CorvessaSettings"}, 0, false, false},
                      LookupCase{{"CorvessaSettings/Shipped"}, 0, false, false},
                      LookupCase{{"sdk/config/CorvessaSettings"}, 0, true, false},
                      // A name that only begins like the folder is elsewhere.
                      LookupCase{{"CorvessaSettingsOld"}, 0, true, false},
                      LookupCase{{"CorvessaSettings", "CorvessaSettings/Second"}, -1, false, true},
                      LookupCase{{"a/CorvessaSettings", "b/CorvessaSettings"}, -1, true, true},
                      // The first query settles it: one elsewhere does not count.
                      LookupCase{{"CorvessaSettings", "elsewhere/Other"}, 0, false, false},
                      LookupCase{{}, -1, true, true}));

TEST_F(CorvessaSettingsTest, TwoAssetsAfterASingleFindKeepAnsweringTheOneFoundWithTheErrorLine) {
    auto first = AddSettings();
    // This call fills the cache; without it the two assets present further down would give null,
    // as in the parameterised case.
    EXPECT_EQ(CorvessaSettings::Instance(), first);
    AddSettings("CorvessaSettings/Copy");
    log().Clear();
    EXPECT_EQ(CorvessaSettings::Instance(), first);
    EXPECT_EQ(log().Count(eng::LogChannel::Error, kLookupError), 1);
    EXPECT_EQ(CorvessaSettings::Instance(), first);
    EXPECT_EQ(log().Count(eng::LogChannel::Error, kLookupError), 2);
}

TEST_F(CorvessaSettingsTest, EveryQueryHandsOutTheSameObjectSoRunTimeChangesHold) {
    test::WriteText(
        assetsDir() / "CorvessaSettings.settings.json",
        R"({"kind": "CorvessaSettings", "logLevel": "Info", "adSettings": {"AOS_IS_AdUnitID": "m"}})");
    auto settings = CorvessaSettings::Instance();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->logLevel, LogLevel::Info);
    settings->adSettings.InitializeWithDays(0);
    // Changed in memory only. The file knows nothing of it, so reading Backup again shows that no
    // second copy was loaded.
    settings->adSettings.interstitialAdUnitLevel = Vellumark::AdUnitLevel::Backup;
    auto again = CorvessaSettings::Instance();
    EXPECT_EQ(again, settings);
    EXPECT_EQ(again->adSettings.interstitialAdUnitLevel, Vellumark::AdUnitLevel::Backup);
    EXPECT_EQ(CorvessaSettings::CurrentAdSettings(), &settings->adSettings);
    EXPECT_TRUE(log().Entries().empty());
}

TEST_F(CorvessaSettingsTest, TheShippedAssetIsFoundAtItsPathWithPlaceholderIds) {
    engine().Service<eng::Assets>().SetRoot(MS_ASSETS_DIR);
    auto settings = CorvessaSettings::Instance();
    ASSERT_NE(settings, nullptr);
    // The message part is evaluated only when the check fails, so front() is not called on an
    // empty log.
    EXPECT_TRUE(log().Entries().empty()) << log().Entries().front().text;
    EXPECT_EQ(settings->logLevel, LogLevel::Warning);
    const auto& ad = settings->adSettings;
    EXPECT_EQ(ad.adInitializationOrder, Vellumark::AdInitializationOrder::Banner_Inter_Reward);
    // rfind with position 0 looks at the start of the string only, and a result of 0 means the
    // prefix is there.
    for (const std::string* id :
         {&ad.AOS_IS_AdUnitID, &ad.AOS_RV_AdUnitID, &ad.AOS_BN_AdUnitID, &ad.AOS_IS_Backup_AdUnitID,
          &ad.AOS_APS_AppID, &ad.AOS_PlayOnApiKey, &ad.AOS_AdvertyApiKey})
        EXPECT_EQ(id->rfind("placeholder-", 0), 0u) << *id;
    EXPECT_EQ(ad.playOnPosition.playOnLogoOffset, (Vellumark::Vector2Int{0, 150}));
}

TEST_F(CorvessaSettingsTest, ALevelMayBeAnyNumber) {
    // 3 has no name among the levels, so it is kept as a number and its name is its digits.
    test::WriteText(assetsDir() / "CorvessaSettings.settings.json",
                    R"({"kind": "CorvessaSettings", "logLevel": 3})");
    auto settings = CorvessaSettings::Instance();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(static_cast<int>(settings->logLevel), 3);
    EXPECT_EQ(Vellumark::LogLevelName(settings->logLevel), "3");
    EXPECT_EQ(Vellumark::LogLevelName(LogLevel::Warning), "Warning");
}

TEST_F(CorvessaSettingsTest, AFileWithABadFieldIsLeftOutWithOneErrorNamingTheField) {
    test::WriteText(assetsDir() / "CorvessaSettings.settings.json",
                    R"({"kind": "CorvessaSettings", "adSettings": {"adInitializationOrder": "Sideways"}})");
    // The file is left out (its error once); none found, so the lookup's own lines follow, every time.
    EXPECT_EQ(CorvessaSettings::Instance(), nullptr);
    EXPECT_EQ(CorvessaSettings::Instance(), nullptr);
    // Across the two calls the file's error isn't repeated, while the failed lookup reports itself
    // both times.
    EXPECT_EQ(log().CountContaining("adSettings.adInitializationOrder"), 1);
    EXPECT_EQ(log().Count(eng::LogChannel::Error, kLookupError), 2);
}

TEST_F(CorvessaSettingsTest, WithoutAnEngineOrOffTheMainThreadTheCachedOneIsAnsweredWithoutAQuery) {
    auto settings = AddSettings();
    // Starts out non-null so that the nullptr checked below must have come from the worker.
    std::shared_ptr<CorvessaSettings> fromWorker = settings;
    std::thread([&] { fromWorker = CorvessaSettings::Instance(); }).join();
    EXPECT_EQ(fromWorker, nullptr) << "nothing was cached yet, and a worker never queries";
    EXPECT_EQ(CorvessaSettings::Instance(), settings);
    std::thread([&] { fromWorker = CorvessaSettings::Instance(); }).join();
    EXPECT_EQ(fromWorker, settings);
    // The single asset sits where the first query looks, so the main thread's lookup logs nothing,
    // and the workers make none.
    EXPECT_TRUE(log().Entries().empty());
}

}  // namespace
