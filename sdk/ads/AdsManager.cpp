/*
 * Creates, shows and disposes of the ad objects, all kept in one shared AdsState. Initialize
 * records the wanted formats and starts a staged pass, which creates the banner, interstitial and
 * rewarded ads in the configured order with real-time pauses, then the audio logo and the in-game
 * ad, and finally raises the one-shot initialized event. A pass that finds no settings ends early,
 * and PrepareManager starts another for a request already made. The show, hide and ready calls go
 * to the stored object, or log a refusal and return a neutral answer when there is none.
 */
#include "sdk/ads/AdsManager.h"

#include <array>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "engine/render/Camera.h"
#include "engine/world/Engine.h"
#include "engine/world/GameObject.h"
#include "sdk/CorvessaLogger.h"
#include "sdk/CorvessaSettings.h"
#include "sdk/SdkState.h"
#include "sdk/ads/AdSettings.h"
#include "sdk/ads/Adverty.h"
#include "sdk/ads/Banner.h"
#include "sdk/ads/Interstitial.h"
#include "sdk/ads/LiveAdSettings.h"
#include "sdk/ads/PlayOn.h"
#include "sdk/ads/Rewarded.h"
#include "services/HeaderBidding.h"
#include "services/InGameAd.h"
#include "services/Mediation.h"

namespace Vellumark {
namespace {

AdsState& Ads() {
    return SdkState::Get().ads;
}

// The current ids for the refusal lines ("" without settings or a table).
std::string InterstitialId() {
    const AdSettings* s = LiveAdSettings();
    return s ? s->interstitialAdUnitId() : std::string();
}
std::string RewardedId() {
    const AdSettings* s = LiveAdSettings();
    return s ? s->rewardedAdUnitId() : std::string();
}
std::string BannerId() {
    const AdSettings* s = LiveAdSettings();
    return s ? s->bannerAdUnitId() : std::string();
}

// adInitializationDelay as whole milliseconds: a negative (or not-a-number) delay counts as 0, and one
// beyond a day as a day.
int64_t DelayMilliseconds(float seconds) {
    // Written as a negated comparison so that not-a-number, which fails every comparison, also
    // gives 0. For example 0.25 becomes 250, while 0.0004 rounds to 0 and so means no pause.
    if (!(seconds > 0)) return 0;
    constexpr double kMax = 86'400'000.0;
    const double ms = std::round(static_cast<double>(seconds) * 1000.0);
    // The clamp is done in double before the cast, since converting an infinite or oversized value
    // to int64_t would be undefined.
    return static_cast<int64_t>(ms > kMax ? kMax : ms);
}

void RaiseIfAny(eng::Event<>& e) {
    if (!e.Empty()) e.Raise();
}

}  // namespace

// One pass of the staged creation: a routine that pauses on the real-time clock. The work of each step
// is a plain function; the routine itself keeps only plain values across its pauses.
struct AdsManagerPass {
    using Create = bool (*)();
    // A creator paired with the name logged once it has made its object.
    struct Entry {
        Create create;
        const char* name;
    };
    // Copied out of the settings in Begin, so the order and the pause stay fixed for the whole
    // pass. The ad-unit ids are not copied: each creator looks up the current one when its step
    // runs.
    struct Values {
        float pause = 0;  // seconds, whole milliseconds
        uint16_t loadingOrder = 0;
    };

    // The settings check, the level line and the header-bidding start; false ends the pass.
    static bool Begin(Values& v) {
        // The shared pointer keeps the settings object alive while the reference below is in use.
        std::shared_ptr<CorvessaSettings> settings = CorvessaSettings::Instance();
        if (!settings) {
            CorvessaLogger::Info(
                "Ads Manager is not prepared. It will continue initialization after settings are loaded.");
            return false;
        }
        const AdSettings& ads = settings->adSettings;
        CorvessaLogger::Info(fmt::format("IS Ad Unit Level: {}\nRV Ad Unit Level: {}\nBN Ad Unit Level: {}",
                                         AdUnitLevelName(ads.interstitialAdUnitLevel),
                                         AdUnitLevelName(ads.rewardedAdUnitLevel),
                                         AdUnitLevelName(ads.bannerAdUnitLevel)));
        if (!ads.AOS_APS_AppID.empty()) {
            CorvessaLogger::Info("Initializing APS");
            svc::HeaderBidding::Initialize(ads.AOS_APS_AppID);
            svc::HeaderBidding::SetAdServer(svc::BidAdServer::Mediation);
            svc::HeaderBidding::SetUseGeoLocation(true);
        }
        // Going through whole milliseconds also applies the limits of DelayMilliseconds, so the
        // pause lies between 0 and 86400 seconds.
        v.pause = static_cast<float>(DelayMilliseconds(ads.adInitializationDelay)) / 1000.0f;
        v.loadingOrder = static_cast<uint16_t>(ads.adInitializationOrder);
        return true;
    }

    // Step k (0, 1, 2) of the order: 1 when a format was made (a pause follows), 0 when not, -1 when the
    // field names no format (the pass ends).
    static int FormatStep(const Values& v, size_t k) {
        // The entry order is fixed by the index computed below: 0 is banner, 1 interstitial, 2
        // rewarded. Reordering the entries would create the wrong formats.
        static constexpr std::array<Entry, 3> kLoadingFuncs{
            {{&AdsManager::CreateBanner, "CreateBanner"},
             {&AdsManager::CreateInterstitial, "CreateInterstitial"},
             {&AdsManager::CreateRewarded, "CreateRewarded"}}};
        // Each 3-bit field of the order holds 1, 2 or 4. Shifting one bit further than the field's
        // start drops its lowest bit, which turns those values into 0, 1 and 2. For
        // Banner_Inter_Reward (84): 84 >> 7 is 0, banner; (84 >> 4) & 3 is 1, interstitial; (84 >>
        // 1) & 3 is 2, rewarded.
        static constexpr std::array<int, 3> kShifts{7, 4, 1};
        static constexpr std::array<const char*, 3> kPrefixes{
            "First Ad type: ", "Second Ad Type: ", "Third Ad Type: "};
        const unsigned index = (static_cast<unsigned>(v.loadingOrder) >> kShifts[k]) & 3u;
        // Two bits can also give 3, which lies past the table. That happens when a field has both
        // its upper bits set, as in 6 or 7.
        if (index >= kLoadingFuncs.size()) {
            CorvessaLogger::Error(fmt::format(
                "adInitializationOrder {} names no ad type at step {}! Stopping ad initialization.",
                v.loadingOrder, k + 1));
            return -1;
        }
        const Entry& entry = kLoadingFuncs[index];
        // A refused or skipped format gives 0, so the pass moves on to the next step without
        // waiting.
        if (!entry.create()) return 0;
        CorvessaLogger::Info(std::string(kPrefixes[k]) + entry.name);
        return 1;
    }

    // The audio logo ad; true when one was made (a pause follows).
    static bool PlayOnStep() {
        if (!AdsManager::CreatePlayOn()) return false;
        CorvessaLogger::Info("Creating PlayOn");
        return true;
    }

    // The in-game ad and the one-shot event.
    static void Finish() {
        if (LiveAdSettingsOrDefaults().initializeAdvertyOnAwake) {
            AdsManager::CreateAdverty(eng::Camera::main());
            CorvessaLogger::Info("Creating Adverty");
        }
        // Cleared after the raise, so a handler runs for one completed pass only. One added later
        // waits for the end of another pass.
        eng::Event<>& done = Ads().onInitialized;
        RaiseIfAny(done);
        done.Clear();
    }

    // Defined outside the class: an inline coroutine trips clang 14's optimised sanitizer build.
    static eng::Routine Run();
};

// With a delay of 2 seconds and every object made, the three formats are created at about 0, 2 and
// 4 seconds, the audio logo at 6, and Finish runs at 8. A skipped object adds no pause. When Begin
// or a step ends the pass early, Finish does not run and the initialized event keeps its handlers.
eng::Routine AdsManagerPass::Run() {
    Values v;
    if (!Begin(v)) co_return;
    for (size_t k = 0; k < 3; ++k) {
        const int made = FormatStep(v, k);
        if (made < 0) co_return;
        if (made > 0 && v.pause > 0) co_await eng::WaitForSecondsRealtime{v.pause};
    }
    if (PlayOnStep() && v.pause > 0) co_await eng::WaitForSecondsRealtime{v.pause};
    Finish();
}

// The first request wins: a second call changes neither the wanted formats nor the running pass.
// The flag is set before the pass starts and stays set even if that pass stops for lack of
// settings, which is what lets PrepareManager resume.
void AdsManager::Initialize(AdType adTypes) {
    AdsState& s = Ads();
    if (s.isInitializeRequested) {
        CorvessaLogger::Warn("AdsManager is already initializing or initialized!");
        return;
    }
    s.isInitializeRequested = true;
    CorvessaLogger::Info("Initializing AdsManager..");
    s.activeAdTypes = adTypes;
    InitializeAdTypes();
}

// Without an earlier request it starts nothing, and a later Initialize starts the pass itself.
void AdsManager::PrepareManager() {
    CorvessaLogger::Info("Preparing Ads Manager");
    if (Ads().isInitializeRequested) InitializeAdTypes();
}

// Nothing here stops a second pass from starting beside a running one. The format creators then
// find the existing objects, warn and return false, so those objects are not made twice.
void AdsManager::InitializeAdTypes() {
    eng::Engine::Get().StartTask(AdsManagerPass::Run(), "InitializeAdTypes");
}

// Needs three things: no existing object, the format's flag among the active types, and an id at
// the current level. Returns true only when an object was made, which the staged pass uses to
// decide on a pause.
bool AdsManager::CreateInterstitial() {
    AdsState& s = Ads();
    if (s.interstitial) {
        CorvessaLogger::Warn("Interstitial is already initialized!!");
        return false;
    }
    if (HasFlag(s.activeAdTypes, AdType::Interstitial) && !InterstitialId().empty()) {
        s.interstitial = Interstitial::Create();
        return true;
    }
    CorvessaLogger::Info("Skipping intersitial initialization");
    return false;
}

bool AdsManager::CreateRewarded() {
    AdsState& s = Ads();
    if (s.rewarded) {
        CorvessaLogger::Warn("Rewarded is already initialized!");
        return false;
    }
    if (HasFlag(s.activeAdTypes, AdType::Rewarded) && !RewardedId().empty()) {
        s.rewarded = Rewarded::Create();
        // Added once per rewarded object, because an existing object returns above.
        // DisableRewarded removes it again; without that pairing each recreation would add another
        // call per loaded ad.
        svc::Mediation::Events().RewardedLoaded.Add(&AdsManager::InternalLoadedCallback);
        return true;
    }
    CorvessaLogger::Info("Skipping rewarded initialization");
    return false;
}

bool AdsManager::CreateBanner() {
    AdsState& s = Ads();
    if (s.banner) {
        CorvessaLogger::Warn("Banner is already initialized!");
        return false;
    }
    if (HasFlag(s.activeAdTypes, AdType::Banner) && !BannerId().empty()) {
        s.banner = Banner::Create();
        return true;
    }
    CorvessaLogger::Info("Skipping banner initialization");
    return false;
}

// Depends on the API key alone, not on the active ad types.
bool AdsManager::CreatePlayOn() {
    if (Ads().playOn) {
        CorvessaLogger::Warn("PlayOn is already initialized!");
        return false;
    }
    if (LiveAdSettingsOrDefaults().AOS_PlayOnApiKey.empty()) {
        CorvessaLogger::Info("PlayOn Api Key is empty! Skipping PlayOn initialization");
        return false;
    }
    auto playOn = std::make_shared<PlayOn>();
    // Stored before Initialize runs, so any call back into this class during it already finds the
    // object.
    Ads().playOn = playOn;
    playOn->Initialize();
    return true;
}

// Replaces an existing wrapper without asking; the check for one is made in InitializeAdverty.
void AdsManager::CreateAdverty(const eng::Camera* camera) {
    if (LiveAdSettingsOrDefaults().AOS_AdvertyApiKey.empty()) {
        CorvessaLogger::Info("Adverty Api Key is empty! Skipping Adverty initialization");
        return;
    }
    // A wrapper it replaces is let go without Dispose: the SDK stays started.
    Ads().adverty = std::make_shared<Adverty>(camera);
}

// Recreates one format under its other ad-unit id. A combination such as All is refused before
// anything changes.
void AdsManager::ChangeAdUnitLevel(AdType adType, AdUnitLevel level) {
    void (*disable)() = nullptr;
    bool (*create)() = nullptr;
    switch (adType) {
        case AdType::Banner:
            disable = &DisableBanner;
            create = &CreateBanner;
            break;
        case AdType::Interstitial:
            disable = &DisableInterstitial;
            create = &CreateInterstitial;
            break;
        case AdType::Rewarded:
            disable = &DisableRewarded;
            create = &CreateRewarded;
            break;
        default: CorvessaLogger::Error("AdType is not supported!"); return;
    }
    // The order matters. Disabling clears the format's active flag, so the flag is put back
    // afterwards; from All (7), banner goes to 6 and back to 7. The level is set before creation
    // because the creator looks up the id at the current level. If that id is empty, the old
    // object is gone and no new one is made.
    disable();
    AdsState& s = Ads();
    s.activeAdTypes = s.activeAdTypes | adType;
    if (AdSettings* settings = LiveAdSettings()) {
        if (adType == AdType::Banner) settings->bannerAdUnitLevel = level;
        if (adType == AdType::Interstitial) settings->interstitialAdUnitLevel = level;
        if (adType == AdType::Rewarded) settings->rewardedAdUnitLevel = level;
    }
    create();
}

bool AdsManager::IsInterstitialReady() {
    if (std::shared_ptr<Interstitial> ad = Ads().interstitial) return ad->IsReady();
    CorvessaLogger::Info(
        "IsInterstitialReady is called but interstitial ad is not created or has been destroyed - AD UNIT "
        "ID: " +
        InterstitialId());
    return false;
}

// Also 0 when no interstitial exists, so 0 alone does not mean that one can be shown.
float AdsManager::GetTimeUntilNextInterstitial() {
    if (std::shared_ptr<Interstitial> ad = Ads().interstitial) return ad->GetTimeUntilNextInterstitial();
    CorvessaLogger::Info(
        "GetTimeUntilNextInterstitial is called but interstitial ad is not created or has been destroyed - "
        "AD UNIT "
        "ID: " +
        InterstitialId());
    return 0;
}

bool AdsManager::ShowInterstitial() {
    // Held for the call: a before-show handler may dispose of the object.
    if (std::shared_ptr<Interstitial> ad = Ads().interstitial) return ad->Show();
    CorvessaLogger::Info(
        "ShowInterstitial is called but interstitial ad is not created or has been destroyed - AD UNIT ID: " +
        InterstitialId());
    return false;
}

bool AdsManager::IsRewardedReady() {
    if (std::shared_ptr<Rewarded> ad = Ads().rewarded) return ad->IsReady();
    CorvessaLogger::Info(
        "IsRewardedReady is called but rewarded ad is not created or has been destroyed - AD UNIT ID: " +
        RewardedId());
    return false;
}

// Each accepted call hands the ad a new reward callback before asking it to show, so the callback
// is in place when the show begins. An empty callback is refused, so no ad is shown without a
// reward to give.
bool AdsManager::ShowRewarded(std::function<void()> onRewarded) {
    std::shared_ptr<Rewarded> ad = Ads().rewarded;
    if (!ad) {
        CorvessaLogger::Info(
            "ShowRewarded is called but rewarded ad is not created or has been destroyed! - AD UNIT ID: " +
            RewardedId());
        return false;
    }
    if (!onRewarded) {
        CorvessaLogger::Warn("Rewarding callback is not set properly!");
        return false;
    }
    ad->SetReward(std::move(onRewarded));
    return ad->Show();
}

bool AdsManager::IsBannerDisplayed() {
    if (std::shared_ptr<Banner> ad = Ads().banner) return ad->IsDisplayed();
    CorvessaLogger::Info(
        "IsBannerDisplayed is called but banner ad is not created or has been destroyed - AD UNIT ID: " +
        BannerId());
    return false;
}

bool AdsManager::IsBannerReady() {
    if (std::shared_ptr<Banner> ad = Ads().banner) return ad->IsReady();
    CorvessaLogger::Info(
        "IsBannerReady is called but banner ad is not created or has been destroyed - AD UNIT ID: " +
        BannerId());
    return false;
}

void AdsManager::ShowBanner() {
    if (std::shared_ptr<Banner> ad = Ads().banner) {
        ad->Show();
        return;
    }
    // With no banner yet, the wish is kept in the live settings, where it decides whether a banner
    // created later shows at once. With a banner present the setting is left alone.
    if (AdSettings* s = LiveAdSettings()) s->showBannerOnLoad = true;
    CorvessaLogger::Info(
        "ShowBanner is called but banner ad is not created or has been destroyed - AD UNIT ID: " +
        BannerId());
}

void AdsManager::HideBanner() {
    if (std::shared_ptr<Banner> ad = Ads().banner) {
        ad->Hide();
        return;
    }
    if (AdSettings* s = LiveAdSettings()) s->showBannerOnLoad = false;
    CorvessaLogger::Info(
        "HideBanner is called but banner ad is not created or has been destroyed - AD UNIT ID: " +
        BannerId());
}

// Readiness is asked first, so an audio logo that is not ready gives false without a show being
// tried. Unlike a missing object, that case logs nothing here.
bool AdsManager::ShowPlayOn() {
    if (std::shared_ptr<PlayOn> ad = Ads().playOn) return ad->IsReady() ? ad->Show() : false;
    CorvessaLogger::Info("ShowPlayOn is called but PlayOn is not created or has been destroyed");
    return false;
}

void AdsManager::HidePlayOn() {
    if (std::shared_ptr<PlayOn> ad = Ads().playOn) {
        if (ad->IsReady()) ad->Hide();
        return;
    }
    CorvessaLogger::Info("HidePlayOn is called but PlayOn is not created or has been destroyed");
}

bool AdsManager::IsPlayOnReady() {
    if (std::shared_ptr<PlayOn> ad = Ads().playOn) return ad->IsReady();
    CorvessaLogger::Info("IsPlayOnReady is called but PlayOn is not created or has been destroyed");
    return false;
}

bool AdsManager::LinkLogoToRectTransform(svc::LogoPosition position, eng::RectTransform* rect,
                                         eng::Canvas* canvas) {
    std::shared_ptr<PlayOn> ad = Ads().playOn;
    if (!ad) return false;
    ad->LinkLogoToRectTransform(position, rect, canvas);
    return true;
}

eng::Event<>& AdsManager::OnInitialized() {
    return Ads().onInitialized;
}
eng::Event<>& AdsManager::OnRewardedAdLoaded() {
    return Ads().onRewardedAdLoaded;
}
// Makes the same call as OnBeforeRewarded, so a handler cannot tell from the accessor it was added
// through which format is about to show. The two after-show accessors are paired in the same way.
eng::Event<>& AdsManager::OnBeforeInterstitial() {
    return FullscreenAdType::OnBeforeShow();
}
eng::Event<>& AdsManager::OnBeforeRewarded() {
    return FullscreenAdType::OnBeforeShow();
}
eng::Event<>& AdsManager::OnAfterInterstitial() {
    return FullscreenAdType::OnAfterShow();
}
eng::Event<>& AdsManager::OnAfterRewarded() {
    return FullscreenAdType::OnAfterShow();
}

// Returns a reference into the shared state, so callers both read and assign through it.
// HAS_USER_CONSENT works alike.
std::string& AdsManager::US_PRIVACY_STRING() {
    return Ads().usPrivacyString;
}
bool& AdsManager::HAS_USER_CONSENT() {
    return Ads().hasUserConsent;
}

// Takes a set of formats and tests each flag separately, so Banner | Rewarded (5) leaves the
// interstitial alone. The audio logo and in-game ad have no flag and are not touched.
void AdsManager::DisableAdType(AdType adTypes) {
    if (HasFlag(adTypes, AdType::Banner)) DisableBanner();
    if (HasFlag(adTypes, AdType::Rewarded)) DisableRewarded();
    if (HasFlag(adTypes, AdType::Interstitial)) DisableInterstitial();
}

void AdsManager::DisableBanner() {
    AdsState& s = Ads();
    if (!s.banner) return;
    // Taken out of the shared state before Dispose, so code reached from Dispose already sees no
    // banner, while the local pointer keeps the object alive until the function ends.
    std::shared_ptr<Banner> ad = std::exchange(s.banner, nullptr);
    ad->Dispose();
    // Clears just this format's bit, for example 7 & ~1 = 6, so a later pass skips the banner. The
    // other two disable functions do the same with their own bits.
    s.activeAdTypes =
        static_cast<AdType>(static_cast<uint8_t>(s.activeAdTypes) & ~static_cast<uint8_t>(AdType::Banner));
}

void AdsManager::DisableInterstitial() {
    AdsState& s = Ads();
    if (!s.interstitial) return;
    std::shared_ptr<Interstitial> ad = std::exchange(s.interstitial, nullptr);
    ad->Dispose();
    s.activeAdTypes = static_cast<AdType>(static_cast<uint8_t>(s.activeAdTypes) &
                                          ~static_cast<uint8_t>(AdType::Interstitial));
}

void AdsManager::DisableRewarded() {
    AdsState& s = Ads();
    if (!s.rewarded) return;
    std::shared_ptr<Rewarded> ad = std::exchange(s.rewarded, nullptr);
    ad->Dispose();
    s.activeAdTypes =
        static_cast<AdType>(static_cast<uint8_t>(s.activeAdTypes) & ~static_cast<uint8_t>(AdType::Rewarded));
    // Reached only when an object existed, which matches the single Add in CreateRewarded.
    svc::Mediation::Events().RewardedLoaded.Remove(&AdsManager::InternalLoadedCallback);
}

// For projects that switch off creation during the staged pass; with that setting on, the call is
// refused whether or not the wrapper exists yet.
bool AdsManager::InitializeAdverty(eng::Ref<eng::Camera> camera) {
    if (LiveAdSettingsOrDefaults().initializeAdvertyOnAwake) {
        CorvessaLogger::Warn(
            "Adverty was initialized upon Awake! If you want to change camera, use 'ChangeAdvertyCamera()'.");
        return false;
    }
    if (Ads().adverty) {
        CorvessaLogger::Warn("Adverty was already initialized!");
        return false;
    }
    // CreateAdverty returns nothing, so success is read from the stored pointer. It is null here,
    // and stays null when the API key is empty, which gives false.
    const std::shared_ptr<Adverty> before = Ads().adverty;
    CreateAdverty(camera.Get());
    return Ads().adverty != before;
}

// Goes straight to the in-game ad service and does not look at the stored wrapper. A reference
// without a live camera is refused, leaving the current camera in place.
void AdsManager::ChangeAdvertyCamera(eng::Ref<eng::Camera> camera) {
    const eng::Camera* live = camera.Get();
    if (!live) {
        CorvessaLogger::Error("Cannot set null as a Adverty main camera!");
        return;
    }
    CorvessaLogger::Info(live->gameObject().Name() + " is set to Adverty main camera");
    svc::InGameAd::SetMainCamera(live);
}

// Drops the id and ad info so that the public event carries no mediation types.
void AdsManager::InternalLoadedCallback(const std::string&, const svc::MediationAdInfo&) {
    RaiseIfAny(Ads().onRewardedAdLoaded);
}

// This and the next four accessors return shared pointers: null when nothing is stored, otherwise
// a share that keeps the object alive even after the facade disposes of it.
std::shared_ptr<Interstitial> AdsManager::interstitial() {
    return Ads().interstitial;
}
std::shared_ptr<Rewarded> AdsManager::rewarded() {
    return Ads().rewarded;
}
std::shared_ptr<Banner> AdsManager::banner() {
    return Ads().banner;
}
std::shared_ptr<PlayOn> AdsManager::playOn() {
    return Ads().playOn;
}
std::shared_ptr<Adverty> AdsManager::adverty() {
    return Ads().adverty;
}
// Holds the formats wanted, not those made: a format skipped for an empty id keeps its flag.
AdType AdsManager::activeAdTypes() {
    return Ads().activeAdTypes;
}
// True from the first request onward, so it does not show that creation has finished;
// OnInitialized signals that.
bool AdsManager::isInitializeRequested() {
    return Ads().isInitializeRequested;
}

}  // namespace Vellumark
