#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "engine/data/Fields.h"
#include "sdk/ads/AdType.h"
#include "services/AudioAd.h"
#include "services/Mediation.h"

namespace Vellumark {

// A format's ad-unit ids by level, built by AdSettings::Initialize.
using AdUnitTable = std::map<AdUnitLevel, std::string>;

// Two 32-bit integers (a screen offset in pixels).
struct Vector2Int {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const Vector2Int&) const = default;
};

// The audio logo's screen placement. The three placement fields apply only with useScreenPositioning.
struct PlayOnPosition {
    bool useScreenPositioning = false;
    svc::LogoPosition playOnLogoAnchor = svc::LogoPosition::TopLeft;  // "Anchor position of logo ad"
    Vector2Int playOnLogoOffset{0, 150};                              // "Offset from anchor"
    int32_t playOnLogoSize = 64;                                      // "Logo ad size"
};

// The ad configuration held in the settings asset (CorvessaSettings::adSettings). Plain data: the asset
// store hands out one loaded object per process, so the levels and tables that the SDK changes at run
// time last for the process and are never written back to the file.
//
// Fields prefixed AOS_ serve Android (this platform); iOS_ fields are stored and read by nothing. IS,
// RV and BN are interstitial, rewarded and banner.
//
// Before Initialize the three levels are Backup and the tables do not exist: every id accessor then
// answers "" and every has... accessor false (so do they for a level missing from a table). Nothing
// here throws.
struct AdSettings {
    // Retention days from which every format starts at Backup.
    static constexpr int BACKUP_RETENTION_THRESHOLD = 2;

    bool initializeOnLoad = true;  // start-up: create the formats once the mediation SDK is ready
    bool showBannerOnLoad = true;  // banner creation shows it at once
    AdInitializationOrder adInitializationOrder = AdInitializationOrder::Banner_Inter_Reward;
    float adInitializationDelay = 2;   // seconds, after each created format
    float interstitialInterval = 30;   // seconds between interstitials
    bool resetTimerOnRewarded = true;  // a closed or rewarded rewarded ad restarts the interstitial cap
    svc::BannerPosition bannerPosition = svc::BannerPosition::BottomCenter;

    std::string AOS_IS_AdUnitID;
    std::string AOS_RV_AdUnitID;
    std::string AOS_BN_AdUnitID;
    std::string AOS_IS_Backup_AdUnitID;
    std::string AOS_RV_Backup_AdUnitID;
    std::string AOS_BN_Backup_AdUnitID;
    std::string AOS_APS_AppID;
    std::string AOS_APS_IS_SlotID;
    std::string AOS_APS_RV_SlotID;
    std::string AOS_APS_BN_SlotID;
    std::string AOS_PlayOnApiKey;
    std::string AOS_AdvertyApiKey;

    std::string iOS_IS_AdUnitID;
    std::string iOS_RV_AdUnitID;
    std::string iOS_BN_AdUnitID;
    std::string iOS_IS_Backup_AdUnitID;
    std::string iOS_RV_Backup_AdUnitID;
    std::string iOS_BN_Backup_AdUnitID;
    std::string iOS_APS_AppID;
    std::string iOS_APS_IS_SlotID;
    std::string iOS_APS_RV_SlotID;
    std::string iOS_APS_BN_SlotID;
    std::string iOS_PlayOnApiKey;
    std::string iOS_storeID;  // passed to the audio-ad SDK's start beside the Android key
    std::string iOS_AdvertyApiKey;

    bool showPlayOnAfterInterstitial = true;
    int32_t playOnInterstitialCount = 2;
    PlayOnPosition playOnPosition;
    bool initializeAdvertyOnAwake = true;

    // Set by Initialize; changed later only by the facade's level change.
    AdUnitLevel interstitialAdUnitLevel = AdUnitLevel::Backup;
    AdUnitLevel rewardedAdUnitLevel = AdUnitLevel::Backup;
    AdUnitLevel bannerAdUnitLevel = AdUnitLevel::Backup;
    // Built by Initialize; none before.
    std::optional<AdUnitTable> interstitialAdUnitIDs;
    std::optional<AdUnitTable> rewardedAdUnitIDs;
    std::optional<AdUnitTable> bannerAdUnitIDs;

    // Reads Retention::Days() and sets the three levels from it (Backup from BACKUP_RETENTION_THRESHOLD
    // days on, else Default), then builds the three tables: Backup -> the main id, Default -> the backup
    // id when not empty, else the main id. Each call rebuilds the tables and resets the levels.
    void Initialize();
    // The same with the days given (Initialize passes Retention::Days()).
    void InitializeWithDays(int retentionDays);

    // The level every format starts at after `retentionDays` days.
    static AdUnitLevel LevelForDays(int retentionDays);
    // The table of one format built from its main and backup ids.
    static AdUnitTable BuildTable(const std::string& mainId, const std::string& backupId);

    // A format's current ad-unit id: its table's entry at its current level ("" without one).
    std::string interstitialAdUnitId() const;
    std::string rewardedAdUnitId() const;
    std::string bannerAdUnitId() const;
    // Whether the format's current ad-unit id is not empty.
    bool hasInterstitial() const { return !interstitialAdUnitId().empty(); }
    bool hasRewarded() const { return !rewardedAdUnitId().empty(); }
    bool hasBanner() const { return !bannerAdUnitId().empty(); }

    const std::string& playOnAPIKey() const { return AOS_PlayOnApiKey; }
    const std::string& advertyApiKey() const { return AOS_AdvertyApiKey; }
    const std::string& apsAppId() const { return AOS_APS_AppID; }
    const std::string& apsInterstitialSlotId() const { return AOS_APS_IS_SlotID; }
    const std::string& apsRewardedSlotId() const { return AOS_APS_RV_SlotID; }
    const std::string& apsBannerSlotId() const { return AOS_APS_BN_SlotID; }

    // Whether the header-bidding app id is set (the facade starts that SDK on it).
    bool HasAPSKey() const { return !AOS_APS_AppID.empty(); }
    // Whether a format's first load is a pre-bid load: the app id and that format's slot id are both
    // set. Any value but Banner, Interstitial or Rewarded (All included) gives false.
    bool HasAPSKey(AdType type) const;

    // The record as settings files author it: every field above but the tables, by its own name; the
    // enums by member name, the offset as [x, y].
    static eng::RecordCodec<AdSettings> Codec();
};

// The text of one ad-unit id lookup: the table's entry at `level`, "" when the table or the entry is
// missing.
std::string AdUnitIdAt(const std::optional<AdUnitTable>& table, AdUnitLevel level);

}  // namespace Vellumark
