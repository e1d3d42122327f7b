/*
 * Reads the ad configuration from its settings form and works out which ad-unit id each format
 * uses. The small codecs feed AdSettings::Codec, which ties file keys to fields. At run time
 * Initialize turns the retention days into one level shared by the three formats and builds a
 * table per format from the Android ids; the id accessors then look up the current level in that
 * table. Initialize has to run after the fields are read and before an id is asked for, because
 * the tables hold copies of the id fields.
 */
#include "sdk/ads/AdSettings.h"

#include "sdk/Retention.h"

namespace Vellumark {
namespace {

// Reads an array such as [0, 150] into x = 0 and y = 150. Anything that is not an array of exactly
// two elements is reported through the context, with a description of what was found.
struct Vector2IntCodec {
    void Read(const nlohmann::json& j, Vector2Int& out, eng::LoadContext& ctx) const {
        if (!j.is_array() || j.size() != 2) ctx.Fail("expected [x, y], got " + eng::detail::Describe(j));
        eng::Codec<int32_t> number;
        {
            // The inner block destroys the index 0 key before the index 1 key is made, so y is
            // read with only its own key alive.
            auto key = ctx.Index(0);
            number.Read(j[0], out.x, ctx);
        }
        auto key = ctx.Index(1);
        number.Read(j[1], out.y, ctx);
    }
    void Copy(const Vector2Int& src, Vector2Int& dst, const eng::CloneMap&) const { dst = src; }
};

// The middle anchor is spelled "Center" here but "Centered" in the banner codec, so the two lists
// are not interchangeable.
eng::EnumCodec<svc::LogoPosition> LogoPositionCodec() {
    using P = svc::LogoPosition;
    return {{{"TopLeft", P::TopLeft},
             {"TopCenter", P::TopCenter},
             {"TopRight", P::TopRight},
             {"CenterLeft", P::CenterLeft},
             {"Center", P::Center},
             {"CenterRight", P::CenterRight},
             {"BottomLeft", P::BottomLeft},
             {"BottomCenter", P::BottomCenter},
             {"BottomRight", P::BottomRight}}};
}

eng::EnumCodec<svc::BannerPosition> BannerPositionCodec() {
    using P = svc::BannerPosition;
    return {{{"TopLeft", P::TopLeft},
             {"TopCenter", P::TopCenter},
             {"TopRight", P::TopRight},
             {"Centered", P::Centered},
             {"CenterLeft", P::CenterLeft},
             {"CenterRight", P::CenterRight},
             {"BottomLeft", P::BottomLeft},
             {"BottomCenter", P::BottomCenter},
             {"BottomRight", P::BottomRight}}};
}

// Takes its texts from AdInitializationOrderName, so settings files and that function share one
// spelling. The list is written by hand: a new order needs an entry here as well as a case in that
// switch, which otherwise answers "" for it.
eng::EnumCodec<AdInitializationOrder> OrderCodec() {
    eng::EnumCodec<AdInitializationOrder> codec;
    for (auto o : {AdInitializationOrder::Inter_Reward_Banner, AdInitializationOrder::Inter_Banner_Reward,
                   AdInitializationOrder::Reward_Inter_Banner, AdInitializationOrder::Reward_Banner_Inter,
                   AdInitializationOrder::Banner_Inter_Reward, AdInitializationOrder::Banner_Reward_Inter})
        codec.names.emplace_back(AdInitializationOrderName(o), o);
    return codec;
}

eng::EnumCodec<AdUnitLevel> LevelCodec() {
    return {{{"Default", AdUnitLevel::Default}, {"Backup", AdUnitLevel::Backup}}};
}

}  // namespace

// Returns a copy, which stays valid when a later Initialize replaces the table. A caller cannot
// tell a missing entry from an entry whose id is empty, since both give "".
std::string AdUnitIdAt(const std::optional<AdUnitTable>& table, AdUnitLevel level) {
    if (!table) return {};
    auto it = table->find(level);
    return it == table->end() ? std::string() : it->second;
}

// The threshold itself counts as Backup: 1 day gives Default, 2 days give Backup. A negative count
// gives Default.
AdUnitLevel AdSettings::LevelForDays(int retentionDays) {
    return retentionDays >= BACKUP_RETENTION_THRESHOLD ? AdUnitLevel::Backup : AdUnitLevel::Default;
}

// Both levels always get an entry, even when the ids are empty. With main "A" and backup "B" the
// table is Backup -> "A", Default -> "B"; with an empty backup both levels give "A", so changing
// the level then keeps the same id.
AdUnitTable AdSettings::BuildTable(const std::string& mainId, const std::string& backupId) {
    return AdUnitTable{{AdUnitLevel::Backup, mainId},
                       {AdUnitLevel::Default, backupId.empty() ? mainId : backupId}};
}

void AdSettings::Initialize() {
    InitializeWithDays(Retention::Days());
}

// Overwrites any levels read from the settings file or changed since. The tables copy the ids, so
// a later edit of an AOS_ field reaches the accessors only after another call.
void AdSettings::InitializeWithDays(int retentionDays) {
    const AdUnitLevel level = LevelForDays(retentionDays);
    interstitialAdUnitLevel = level;
    rewardedAdUnitLevel = level;
    bannerAdUnitLevel = level;
    interstitialAdUnitIDs = BuildTable(AOS_IS_AdUnitID, AOS_IS_Backup_AdUnitID);
    rewardedAdUnitIDs = BuildTable(AOS_RV_AdUnitID, AOS_RV_Backup_AdUnitID);
    bannerAdUnitIDs = BuildTable(AOS_BN_AdUnitID, AOS_BN_Backup_AdUnitID);
}

std::string AdSettings::interstitialAdUnitId() const {
    return AdUnitIdAt(interstitialAdUnitIDs, interstitialAdUnitLevel);
}

std::string AdSettings::rewardedAdUnitId() const {
    return AdUnitIdAt(rewardedAdUnitIDs, rewardedAdUnitLevel);
}

std::string AdSettings::bannerAdUnitId() const {
    return AdUnitIdAt(bannerAdUnitIDs, bannerAdUnitLevel);
}

// The app id is checked first because no slot counts without it. The switch compares whole values,
// not flags, so Banner | Interstitial (3) falls to the default and gives false.
bool AdSettings::HasAPSKey(AdType type) const {
    if (AOS_APS_AppID.empty()) return false;
    switch (type) {
        case AdType::Banner: return !AOS_APS_BN_SlotID.empty();
        case AdType::Rewarded: return !AOS_APS_RV_SlotID.empty();
        case AdType::Interstitial: return !AOS_APS_IS_SlotID.empty();
        default: return false;
    }
}

// The quoted names are the keys in settings files, so renaming one changes the file format even if
// the C++ field keeps its name. Members with an enum, offset or nested record type are given their
// codec explicitly.
eng::RecordCodec<AdSettings> AdSettings::Codec() {
    using S = AdSettings;
    using eng::Member;
    // Built first because the outer record takes it as the codec of its playOnPosition member.
    auto position = eng::Record<PlayOnPosition>({
        Member("useScreenPositioning", &PlayOnPosition::useScreenPositioning),
        Member("playOnLogoAnchor", &PlayOnPosition::playOnLogoAnchor, LogoPositionCodec()),
        Member("playOnLogoOffset", &PlayOnPosition::playOnLogoOffset, Vector2IntCodec{}),
        Member("playOnLogoSize", &PlayOnPosition::playOnLogoSize),
    });
    return eng::Record<S>({
        Member("initializeOnLoad", &S::initializeOnLoad),
        Member("showBannerOnLoad", &S::showBannerOnLoad),
        Member("adInitializationOrder", &S::adInitializationOrder, OrderCodec()),
        Member("adInitializationDelay", &S::adInitializationDelay),
        Member("interstitialInterval", &S::interstitialInterval),
        Member("resetTimerOnRewarded", &S::resetTimerOnRewarded),
        Member("bannerPosition", &S::bannerPosition, BannerPositionCodec()),
        Member("AOS_IS_AdUnitID", &S::AOS_IS_AdUnitID),
        Member("AOS_RV_AdUnitID", &S::AOS_RV_AdUnitID),
        Member("AOS_BN_AdUnitID", &S::AOS_BN_AdUnitID),
        Member("AOS_IS_Backup_AdUnitID", &S::AOS_IS_Backup_AdUnitID),
        Member("AOS_RV_Backup_AdUnitID", &S::AOS_RV_Backup_AdUnitID),
        Member("AOS_BN_Backup_AdUnitID", &S::AOS_BN_Backup_AdUnitID),
        Member("AOS_APS_AppID", &S::AOS_APS_AppID),
        Member("AOS_APS_IS_SlotID", &S::AOS_APS_IS_SlotID),
        Member("AOS_APS_RV_SlotID", &S::AOS_APS_RV_SlotID),
        Member("AOS_APS_BN_SlotID", &S::AOS_APS_BN_SlotID),
        Member("AOS_PlayOnApiKey", &S::AOS_PlayOnApiKey),
        Member("AOS_AdvertyApiKey", &S::AOS_AdvertyApiKey),
        Member("iOS_IS_AdUnitID", &S::iOS_IS_AdUnitID),
        Member("iOS_RV_AdUnitID", &S::iOS_RV_AdUnitID),
        Member("iOS_BN_AdUnitID", &S::iOS_BN_AdUnitID),
        Member("iOS_IS_Backup_AdUnitID", &S::iOS_IS_Backup_AdUnitID),
        Member("iOS_RV_Backup_AdUnitID", &S::iOS_RV_Backup_AdUnitID),
        Member("iOS_BN_Backup_AdUnitID", &S::iOS_BN_Backup_AdUnitID),
        Member("iOS_APS_AppID", &S::iOS_APS_AppID),
        Member("iOS_APS_IS_SlotID", &S::iOS_APS_IS_SlotID),
        Member("iOS_APS_RV_SlotID", &S::iOS_APS_RV_SlotID),
        Member("iOS_APS_BN_SlotID", &S::iOS_APS_BN_SlotID),
        Member("iOS_PlayOnApiKey", &S::iOS_PlayOnApiKey),
        Member("iOS_storeID", &S::iOS_storeID),
        Member("iOS_AdvertyApiKey", &S::iOS_AdvertyApiKey),
        Member("showPlayOnAfterInterstitial", &S::showPlayOnAfterInterstitial),
        Member("playOnInterstitialCount", &S::playOnInterstitialCount),
        Member("playOnPosition", &S::playOnPosition, position),
        Member("initializeAdvertyOnAwake", &S::initializeAdvertyOnAwake),
        Member("interstitialAdUnitLevel", &S::interstitialAdUnitLevel, LevelCodec()),
        Member("rewardedAdUnitLevel", &S::rewardedAdUnitLevel, LevelCodec()),
        Member("bannerAdUnitLevel", &S::bannerAdUnitLevel, LevelCodec()),
    });
}

}  // namespace Vellumark
