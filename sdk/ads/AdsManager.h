#pragma once
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "sdk/ads/AdType.h"
#include "services/AudioAd.h"
#include "services/Mediation.h"

namespace eng {
class Canvas;
class RectTransform;
class Engine;
}  // namespace eng

namespace Vellumark {

class Interstitial;
class Rewarded;
class Banner;
class PlayOn;
class Adverty;

// The ads facade: the SDK's one entry point for ads. It holds at most one object per format
// (interstitial, rewarded, banner), the audio logo ad and the in-game-ad wrapper; the staged creation
// makes them after the mediation SDK is ready. Every operation reads the settings live
// (CorvessaSettings::Instance) and logs through CorvessaLogger. A refused call logs one fixed line and
// answers false (or 0, or nothing); nothing is thrown. A refusal line that ends in "AD UNIT ID: " is
// followed by the format's current id ("" when there are no settings or no table yet).
//
// Main thread only: the outside SDKs' events that reach it are handed to the main thread first.
class AdsManager {
public:
    // --- start and creation -----------------------------------------------------------------------
    // Once per process: "Initializing AdsManager..", the active formats become `adTypes`, and a pass of
    // the staged creation starts; the call returns at the pass's first pause (with no pause, the whole
    // pass runs inside it). Later calls: Warn "AdsManager is already initializing or initialized!".
    //
    // The pass: the level line, the header-bidding start when AOS_APS_AppID is set, then the three
    // formats in the order adInitializationOrder names, each one made followed by a pause of
    // adInitializationDelay seconds of real time (rounded to milliseconds; a negative delay counts as
    // 0), the audio logo ad (with its pause), the in-game ad on the main camera when
    // initializeAdvertyOnAwake is on, and last the one-shot OnInitialized. Without settings it logs
    // "Ads Manager is not prepared. ..." and ends. An order field that names no format ends the pass
    // with an Error line (OnInitialized is not raised).
    static void Initialize(AdType adTypes);
    // "Preparing Ads Manager"; when Initialize was called before, another pass.
    static void PrepareManager();
    // Called by the ad types after a failed load at level Default: the format's object disposed, its
    // bit set, the level stored (when there are settings), the format made again at that level. Only
    // Banner, Interstitial or Rewarded: anything else is Error "AdType is not supported!".
    static void ChangeAdUnitLevel(AdType adType, AdUnitLevel level);

    // --- forwarding -------------------------------------------------------------------------------
    static bool IsInterstitialReady();
    // Seconds until the interval allows the next interstitial (negative once it does); 0 without one.
    static float GetTimeUntilNextInterstitial();
    // Shows an interstitial. Without one: Info "ShowInterstitial is called but interstitial ad is not
    // created or has been destroyed - AD UNIT ID: " + the current interstitial id; false.
    static bool ShowInterstitial();
    static bool IsRewardedReady();
    // Shows a rewarded ad; `onRewarded` runs once, on the main thread, after the ad's reward. Without
    // one: Info "ShowRewarded is called but rewarded ad is not created or has been destroyed! - AD UNIT
    // ID: " + the current rewarded id; false, and the callback is not kept. Without a callback: Warn
    // "Rewarding callback is not set properly!", false, a pending callback unchanged. Otherwise the
    // callback replaces a pending one and the answer is the rewarded ad's Show.
    static bool ShowRewarded(std::function<void()> onRewarded);
    static bool IsBannerDisplayed();
    static bool IsBannerReady();
    // Shows (hides) the banner; without one, sets showBannerOnLoad to true (false) so that the banner is
    // shown (not shown) when it is made, and logs the refusal line.
    static void ShowBanner();
    static void HideBanner();
    static bool ShowPlayOn();
    static void HidePlayOn();
    static bool IsPlayOnReady();
    // Hands the logo a UI rect; true whenever the audio logo ad exists, false (silently) otherwise.
    static bool LinkLogoToRectTransform(svc::LogoPosition position, eng::RectTransform* rect,
                                        eng::Canvas* canvas);

    // --- events -----------------------------------------------------------------------------------
    // One-shot: raised at the end of a completed pass, then emptied.
    static eng::Event<>& OnInitialized();
    // Each loaded rewarded ad while a rewarded object exists.
    static eng::Event<>& OnRewardedAdLoaded();
    // Both names are the fullscreen types' one shared before-show event (FullscreenAdType), so a
    // handler added through either runs before every interstitial and every rewarded show.
    static eng::Event<>& OnBeforeInterstitial();
    static eng::Event<>& OnBeforeRewarded();
    // Likewise the one shared after-show event.
    static eng::Event<>& OnAfterInterstitial();
    static eng::Event<>& OnAfterRewarded();

    // --- consent (set by the start-up) ------------------------------------------------------------
    static std::string& US_PRIVACY_STRING();
    static bool& HAS_USER_CONSENT();

    // --- disabling and the in-game ad -------------------------------------------------------------
    // For each set bit, in the order banner, rewarded, interstitial: the disable operation.
    static void DisableAdType(AdType adTypes);
    // With an object: disposed, the slot emptied, the bit cleared. Without one: nothing.
    static void DisableBanner();
    static void DisableInterstitial();
    // The same, then InternalLoadedCallback removed from the rewarded-loaded event.
    static void DisableRewarded();
    // Makes the in-game-ad wrapper on a camera unless initializeAdvertyOnAwake is on or one exists
    // (each with its warning); answers whether a wrapper was made (not when the key is empty).
    static bool InitializeAdverty(eng::Ref<eng::Camera> camera);
    // Binds the in-game-ad SDK to another camera; a missing or destroyed camera is refused with an
    // Error line.
    static void ChangeAdvertyCamera(eng::Ref<eng::Camera> camera);

    // --- what tests read --------------------------------------------------------------------------
    static std::shared_ptr<Interstitial> interstitial();
    static std::shared_ptr<Rewarded> rewarded();
    static std::shared_ptr<Banner> banner();
    static std::shared_ptr<Adverty> adverty();
    static std::shared_ptr<PlayOn> playOn();
    static AdType activeAdTypes();
    static bool isInitializeRequested();

private:
    static void InitializeAdTypes();
    static bool CreateBanner();
    static bool CreateInterstitial();
    static bool CreateRewarded();
    static bool CreatePlayOn();
    static void CreateAdverty(const eng::Camera* camera);
    static void InternalLoadedCallback(const std::string& adUnitId, const svc::MediationAdInfo& adInfo);
    friend struct AdsManagerPass;
};

}  // namespace Vellumark
