/*
 * Checks the ad settings record on its own, without an engine, clock or stored data. Initializing
 * with a day count builds a table of ids by level for each format and picks the level; the id in
 * use is then a lookup of that level in that table, and the has-queries tell whether it gave a
 * non-empty id. The other tests cover the APS key query, the decoding of the initialization order
 * and the values of a new record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/ads/AdSettings.h"

namespace {

using Vellumark::AdInitializationOrder;
using Vellumark::AdSettings;
using Vellumark::AdType;
using Vellumark::AdUnitLevel;

TEST(AdSettingsTest, RetentionDaysChooseTheLevelOfAllThreeFormats) {
    struct Case {
        int days;
        AdUnitLevel level;
    };
    // The cases sit on both sides of the switch: 1 day is still Default, 2 days is already Backup.
    for (const Case& c : std::vector<Case>{{0, AdUnitLevel::Default},
                                           {1, AdUnitLevel::Default},
                                           {2, AdUnitLevel::Backup},
                                           {30, AdUnitLevel::Backup}}) {
        AdSettings s;
        s.InitializeWithDays(c.days);
        EXPECT_EQ(s.interstitialAdUnitLevel, c.level) << c.days;
        EXPECT_EQ(s.rewardedAdUnitLevel, c.level) << c.days;
        EXPECT_EQ(s.bannerAdUnitLevel, c.level) << c.days;
    }
}

// The Default entry takes the backup id, or the main id when there is no backup; the Backup entry
// takes the main id as it is, with no fallback. So with main "" and backup "b", day 0 uses "b"
// while day 2 has nothing to show.
TEST(AdSettingsTest, TheTableAndTheIdInUseFollowFromDaysMainAndBackup) {
    struct Case {
        int days;
        std::string main, backup;
        std::string atDefault, atBackup, inUse;
        bool has;
    };
    const std::vector<Case> cases{
        {0, "m", "b", "b", "m", "b", true}, {2, "m", "b", "b", "m", "m", true},
        {1, "m", "", "m", "m", "m", true},  {5, "m", "", "m", "m", "m", true},
        {0, "", "b", "b", "", "b", true},   {2, "", "b", "b", "", "", false},
        {0, "", "", "", "", "", false},     {3, "", "", "", "", "", false},
    };
    for (const Case& c : cases) {
        AdSettings s;
        // All three formats get the same pair of ids, so one expected row serves for each of them
        // and a format wired to another's level or table rule stands out.
        s.AOS_IS_AdUnitID = s.AOS_RV_AdUnitID = s.AOS_BN_AdUnitID = c.main;
        s.AOS_IS_Backup_AdUnitID = s.AOS_RV_Backup_AdUnitID = s.AOS_BN_Backup_AdUnitID = c.backup;
        s.InitializeWithDays(c.days);
        const std::string what = c.main + "/" + c.backup + " at " + std::to_string(c.days);
        for (const auto* table : {&s.interstitialAdUnitIDs, &s.rewardedAdUnitIDs, &s.bannerAdUnitIDs}) {
            // The tables are optional until initialization, so this has to stop the test before
            // the dereferences below.
            ASSERT_TRUE(table->has_value()) << what;
            EXPECT_EQ((*table)->at(AdUnitLevel::Default), c.atDefault) << what;
            EXPECT_EQ((*table)->at(AdUnitLevel::Backup), c.atBackup) << what;
        }
        EXPECT_EQ(s.interstitialAdUnitId(), c.inUse) << what;
        EXPECT_EQ(s.rewardedAdUnitId(), c.inUse) << what;
        EXPECT_EQ(s.bannerAdUnitId(), c.inUse) << what;
        EXPECT_EQ(s.hasInterstitial(), c.has) << what;
        EXPECT_EQ(s.hasRewarded(), c.has) << what;
        EXPECT_EQ(s.hasBanner(), c.has) << what;
    }
}

TEST(AdSettingsTest, BeforeInitializeOrWithAMissingEntryTheIdsAreEmpty) {
    AdSettings s;
    s.AOS_IS_AdUnitID = "m";
    // A new record starts at Backup, yet the main id "m" is not returned: ids come from the table,
    // which doesn't exist yet, and not from the fields directly.
    EXPECT_EQ(s.interstitialAdUnitLevel, AdUnitLevel::Backup);
    EXPECT_FALSE(s.interstitialAdUnitIDs.has_value());
    EXPECT_EQ(s.interstitialAdUnitId(), "");
    EXPECT_FALSE(s.hasInterstitial());
    // A level outside the table (a table built elsewhere, or a stored level of another value).
    s.interstitialAdUnitIDs = Vellumark::AdUnitTable{{AdUnitLevel::Backup, "m"}};
    s.interstitialAdUnitLevel = AdUnitLevel::Default;
    EXPECT_EQ(s.interstitialAdUnitId(), "");
    // A level that has no entry, even one that is no named enumerator, gives an empty id instead
    // of throwing.
    s.interstitialAdUnitLevel = static_cast<AdUnitLevel>(7);
    EXPECT_EQ(s.interstitialAdUnitId(), "");
    // Initialize again rebuilds the tables and resets the levels.
    s.InitializeWithDays(0);
    EXPECT_EQ(s.interstitialAdUnitLevel, AdUnitLevel::Default);
    // No backup id was set, so the Default entry falls back to the main one.
    EXPECT_EQ(s.interstitialAdUnitId(), "m");
}

TEST(AdSettingsTest, HasAPSKeyNeedsTheAppIdAndTheFormatsSlot) {
    struct Case {
        std::string app, is, rv, bn;
        AdType type;
        bool expected;
    };
    // The type must be exactly one format: All, zero and a combination of two give false even with
    // every slot filled. The slots of other formats don't matter, as the last row shows with just
    // the banner slot set.
    const std::vector<Case> cases{
        {"a", "i", "r", "b", AdType::Banner, true},
        {"a", "i", "r", "b", AdType::Interstitial, true},
        {"a", "i", "r", "b", AdType::Rewarded, true},
        {"a", "i", "r", "b", AdType::All, false},
        {"a", "i", "r", "b", static_cast<AdType>(0), false},
        {"a", "i", "r", "b", AdType::Banner | AdType::Rewarded, false},
        {"", "i", "r", "b", AdType::Banner, false},
        {"", "i", "r", "b", AdType::Interstitial, false},
        {"a", "", "r", "b", AdType::Interstitial, false},
        {"a", "i", "", "b", AdType::Rewarded, false},
        {"a", "i", "r", "", AdType::Banner, false},
        {"a", "", "", "b", AdType::Banner, true},
    };
    for (const Case& c : cases) {
        AdSettings s;
        s.AOS_APS_AppID = c.app;
        s.AOS_APS_IS_SlotID = c.is;
        s.AOS_APS_RV_SlotID = c.rv;
        s.AOS_APS_BN_SlotID = c.bn;
        EXPECT_EQ(s.HasAPSKey(c.type), c.expected)
            << c.app << "/" << c.is << "/" << c.rv << "/" << c.bn << " " << Vellumark::AdTypeName(c.type);
        // Without a type, the query depends on the app id alone, whatever the slots hold.
        EXPECT_EQ(s.HasAPSKey(), !c.app.empty());
    }
}

TEST(AdSettingsTest, TheOrderDecoderGivesTheFormatsOfEachOfTheSixValues) {
    using O = AdInitializationOrder;
    constexpr AdType B = AdType::Banner, I = AdType::Interstitial, R = AdType::Rewarded;
    struct Case {
        O order;
        int value;
        std::array<AdType, 3> formats;
    };
    // Written as three groups of three bits, each value spells its own order from the top group
    // down: 161 is 010 100 001, for I, R, B, and 84 is 001 010 100, for B, I, R. The same group
    // stands for the same format in all six rows.
    const std::vector<Case> cases{
        {O::Inter_Reward_Banner, 161, {I, R, B}}, {O::Inter_Banner_Reward, 140, {I, B, R}},
        {O::Reward_Inter_Banner, 273, {R, I, B}}, {O::Reward_Banner_Inter, 266, {R, B, I}},
        {O::Banner_Inter_Reward, 84, {B, I, R}},  {O::Banner_Reward_Inter, 98, {B, R, I}},
    };
    for (const Case& c : cases) {
        // Pinning the number as well catches a renumbered enumerator even if the decoder was
        // changed to match.
        EXPECT_EQ(static_cast<int>(c.order), c.value);
        EXPECT_EQ(Vellumark::DecodeAdInitializationOrder(c.order), c.formats) << c.value;
    }
}

TEST(AdSettingsTest, ANewRecordHasTheDocumentedDefaults) {
    AdSettings s;
    EXPECT_TRUE(s.initializeOnLoad);
    EXPECT_TRUE(s.showBannerOnLoad);
    EXPECT_EQ(s.adInitializationOrder, AdInitializationOrder::Banner_Inter_Reward);
    // Both float defaults are whole numbers that a float holds exactly, so plain equality works
    // here.
    EXPECT_EQ(s.adInitializationDelay, 2.0f);
    EXPECT_EQ(s.interstitialInterval, 30.0f);
    // The cast compares the underlying number, so reordering the enumerators fails this check even
    // if the default keeps its name.
    EXPECT_EQ(static_cast<int>(s.bannerPosition), 7);
    EXPECT_EQ(s.playOnInterstitialCount, 2);
    EXPECT_EQ(s.playOnPosition.playOnLogoOffset, (Vellumark::Vector2Int{0, 150}));
    EXPECT_EQ(s.playOnPosition.playOnLogoSize, 64);
    EXPECT_EQ(static_cast<int>(s.playOnPosition.playOnLogoAnchor), 0);
}

}  // namespace
