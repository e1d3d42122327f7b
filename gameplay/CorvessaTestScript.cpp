/*
 * Passes button presses straight to the ads facade, the mediation service and the event tracker,
 * and shows the facade's state on the buttons. State comes back in two ways: Update polls
 * readiness every frame, while the events subscribed in Start drive the loading canvas, the
 * initialize button and a log line. RegisterKind has to run before a scene can refer to this
 * component's fields and operations by name. Start and OnDestroy bracket the subscriptions, so
 * Subscribe and Unsubscribe must list the same handlers.
 */
#include "gameplay/CorvessaTestScript.h"

#include <algorithm>
#include <string_view>

#include <fmt/format.h>

#include "engine/data/Fields.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIGraphics.h"
#include "engine/world/Methods.h"
#include "sdk/CorvessaLogger.h"
#include "sdk/ads/AdsManager.h"
#include "sdk/events/EventTracker.h"
#include "services/InGameAd.h"
#include "services/Mediation.h"

using Vellumark::AdsManager;
using Vellumark::AdType;
using Vellumark::CorvessaLogger;

namespace {

// Sets a button's interactable state and, when it has a label text, its label (written only when it
// changes, so a steady frame allocates nothing).
void Relabel(eng::Button* button, std::string_view label, bool interactable) {
    // Callers pass whatever the reference yields, so an unset button ends here and they need no
    // check of their own.
    if (!button) return;
    button->interactable = interactable;
    eng::Text* text = button->gameObject().GetComponentInChildren<eng::Text>();
    if (text && text->text != label) text->text.assign(label);
}

}  // namespace

void CorvessaTestScript::Start() {
    Subscribe();
    svc::InGameAd::SetMainCamera(eng::Camera::main());
}

void CorvessaTestScript::OnDestroy() {
    Unsubscribe();
}

// Each event is paired with one member function, and Remove takes the same pair as Add. A handler
// added here needs its own line in Unsubscribe, because OnDestroy relies on that list alone.
void CorvessaTestScript::Subscribe() {
    AdsManager::OnInitialized().Remove(this, &CorvessaTestScript::HideInitializeAdsManagerButton);
    AdsManager::OnInitialized().Add(this, &CorvessaTestScript::HideInitializeAdsManagerButton);
    AdsManager::OnRewardedAdLoaded().Remove(this, &CorvessaTestScript::OnRewarededReady);
    AdsManager::OnRewardedAdLoaded().Add(this, &CorvessaTestScript::OnRewarededReady);
    // Interstitial and rewarded ads share the same two canvas handlers: the before events show it
    // and the after events hide it.
    AdsManager::OnBeforeInterstitial().Remove(this, &CorvessaTestScript::ShowBadCanvas);
    AdsManager::OnBeforeInterstitial().Add(this, &CorvessaTestScript::ShowBadCanvas);
    AdsManager::OnAfterInterstitial().Remove(this, &CorvessaTestScript::HideBadCanvas);
    AdsManager::OnAfterInterstitial().Add(this, &CorvessaTestScript::HideBadCanvas);
    AdsManager::OnBeforeRewarded().Remove(this, &CorvessaTestScript::ShowBadCanvas);
    AdsManager::OnBeforeRewarded().Add(this, &CorvessaTestScript::ShowBadCanvas);
    AdsManager::OnAfterRewarded().Remove(this, &CorvessaTestScript::HideBadCanvas);
    AdsManager::OnAfterRewarded().Add(this, &CorvessaTestScript::HideBadCanvas);
}

void CorvessaTestScript::Unsubscribe() {
    AdsManager::OnInitialized().Remove(this, &CorvessaTestScript::HideInitializeAdsManagerButton);
    AdsManager::OnRewardedAdLoaded().Remove(this, &CorvessaTestScript::OnRewarededReady);
    AdsManager::OnBeforeInterstitial().Remove(this, &CorvessaTestScript::ShowBadCanvas);
    AdsManager::OnAfterInterstitial().Remove(this, &CorvessaTestScript::HideBadCanvas);
    AdsManager::OnBeforeRewarded().Remove(this, &CorvessaTestScript::ShowBadCanvas);
    AdsManager::OnAfterRewarded().Remove(this, &CorvessaTestScript::HideBadCanvas);
}

void CorvessaTestScript::Update() {
    const float t = AdsManager::GetTimeUntilNextInterstitial();
    // Readiness is tested before the interval, so the loading label wins even while the wait is
    // still running. The button becomes interactable only when an ad is ready and no wait remains.
    if (!AdsManager::IsInterstitialReady()) {
        Relabel(_showInterstitialButton.Get(), "Loading Interstitial..", false);
    } else if (t > 0) {
        // Into a fixed buffer: the label changes every frame while the interval runs.
        const auto written =
            fmt::format_to_n(waitLabel_, sizeof(waitLabel_), "Waiting for {:.2f} seconds..", t);
        // format_to_n reports the length the full text would need, which can exceed the buffer, so
        // it is capped before the view is built. It also writes no terminator, which is why the
        // label travels with an explicit size. A wait of 3.456 s gives "Waiting for 3.46
        // seconds..", 26 characters.
        const size_t size = std::min(static_cast<size_t>(written.size), sizeof(waitLabel_));
        Relabel(_showInterstitialButton.Get(), std::string_view(waitLabel_, size), false);
    } else {
        Relabel(_showInterstitialButton.Get(), "Show Interstitial", true);
    }

    // Rewarded ads have no interval here, so readiness alone decides both label and state.
    if (AdsManager::IsRewardedReady())
        Relabel(_showRewardedButton.Get(), "Show Rewarded", true);
    else
        Relabel(_showRewardedButton.Get(), "Loading Rewarded..", false);

    // Both stay false while no banner is ready, which disables both buttons; once one is ready
    // exactly one of them is enabled, depending on whether it is displayed.
    bool showable = false, hideable = false;
    if (AdsManager::IsBannerReady()) {
        const bool displayed = AdsManager::IsBannerDisplayed();
        showable = !displayed;
        hideable = displayed;
    }
    // Only the interactable state is set for the banner buttons; their captions are left as the
    // scene has them.
    if (eng::Button* b = _showBannerButton.Get()) b->interactable = showable;
    if (eng::Button* b = _hideBannerButton.Get()) b->interactable = hideable;
}

// The button stays visible: it is relabelled and disabled, and since Update does not touch it, it
// keeps that state.
void CorvessaTestScript::HideInitializeAdsManagerButton() {
    Relabel(_initializeAdsManagerButton.Get(), "Ads Manager Initialized", false);
}

void CorvessaTestScript::ShowBadCanvas() {
    CorvessaLogger::Info("SHOW LOADING CANVAS");
    // The log line above is written even when no canvas is set.
    if (eng::GameObject* canvas = _bigBadCanvas.Get()) canvas->SetActive(true);
}

void CorvessaTestScript::HideBadCanvas() {
    CorvessaLogger::Info("HIDE LOADING CANVAS");
    if (eng::GameObject* canvas = _bigBadCanvas.Get()) canvas->SetActive(false);
}

// Only logs. The rewarded button does not depend on this event, because Update reads readiness
// itself.
void CorvessaTestScript::OnRewarededReady() {
    CorvessaLogger::Info("REWARED IS READY");
}

void CorvessaTestScript::Ads_InitializeAdsManager() {
    AdsManager::Initialize(AdType::All);
}

// There is no readiness test here or in Ads_ShowRV; Update expresses readiness through the
// buttons' interactable state.
void CorvessaTestScript::Ads_ShowIS() {
    AdsManager::ShowInterstitial();
}

void CorvessaTestScript::Ads_ShowRV() {
    if (!_onRewarded) _onRewarded = [] { CorvessaLogger::Info("-- Your Reward --"); };
    AdsManager::ShowRewarded(_onRewarded);
}

void CorvessaTestScript::Ads_ShowBN() {
    AdsManager::ShowBanner();
}

void CorvessaTestScript::Ads_HideBN() {
    AdsManager::HideBanner();
}

void CorvessaTestScript::Ads_SetPlayOnPos() {
    eng::RectTransform* anchor = _playonAdUnitAnchor.Get();
    // Without an anchor the canvas is null as well, and the call below is still made with both
    // null.
    eng::Canvas* canvas = anchor ? anchor->gameObject().GetComponentInParent<eng::Canvas>() : nullptr;
    AdsManager::LinkLogoToRectTransform(svc::LogoPosition::Center, anchor, canvas);
}

void CorvessaTestScript::Ads_ShowPlayOn() {
    AdsManager::ShowPlayOn();
}

void CorvessaTestScript::Ads_HidePlayOn() {
    AdsManager::HidePlayOn();
}

void CorvessaTestScript::Ads_DisableIS() {
    AdsManager::DisableAdType(AdType::Interstitial);
}

void CorvessaTestScript::Ads_DisableRV() {
    AdsManager::DisableAdType(AdType::Rewarded);
}

void CorvessaTestScript::Ads_DisableBN() {
    AdsManager::DisableAdType(AdType::Banner);
}

// The stage number comes from the caller and is passed on unchecked, under the same "Stage" name
// that GameManager::Init uses for its clear report.
void CorvessaTestScript::Events_TryStage(int32_t stageNum) {
    Vellumark::EventTracker::TryStage(stageNum, "Stage");
}

void CorvessaTestScript::Events_ClearStage(int32_t stageNum) {
    Vellumark::EventTracker::ClearStage(stageNum, "Stage");
}

void CorvessaTestScript::Show_MediationDebugger() {
    svc::Mediation::ShowMediationDebugger();
}

void CorvessaTestScript::RegisterKind() {
    // A static local is initialised once, even with several threads calling, so repeated calls
    // register nothing twice. The lambda returns true only to give that static a value.
    static const bool once = [] {
        using S = CorvessaTestScript;
        // These strings are the names that scene data uses, so a member can be renamed in C++ as
        // long as its string stays the same.
        eng::RegisterKind<S>("CorvessaTestScript",
                             {eng::Field("_bigBadCanvas", &S::_bigBadCanvas),
                              eng::Field("_playonAdUnitAnchor", &S::_playonAdUnitAnchor),
                              eng::Field("_initializeAdsManagerButton", &S::_initializeAdsManagerButton),
                              eng::Field("_showInterstitialButton", &S::_showInterstitialButton),
                              eng::Field("_showRewardedButton", &S::_showRewardedButton),
                              eng::Field("_showBannerButton", &S::_showBannerButton),
                              eng::Field("_hideBannerButton", &S::_hideBannerButton)});
        // Must equal the name given to RegisterKind above, so that the operations attach to the
        // same kind. A new operation needs its own line below before a button can be bound to it
        // by name.
        const char* kind = "CorvessaTestScript";
        eng::RegisterMethod<S>(kind, "Ads_InitializeAdsManager", &S::Ads_InitializeAdsManager);
        eng::RegisterMethod<S>(kind, "Ads_ShowIS", &S::Ads_ShowIS);
        eng::RegisterMethod<S>(kind, "Ads_ShowRV", &S::Ads_ShowRV);
        eng::RegisterMethod<S>(kind, "Ads_ShowBN", &S::Ads_ShowBN);
        eng::RegisterMethod<S>(kind, "Ads_HideBN", &S::Ads_HideBN);
        eng::RegisterMethod<S>(kind, "Ads_SetPlayOnPos", &S::Ads_SetPlayOnPos);
        eng::RegisterMethod<S>(kind, "Ads_ShowPlayOn", &S::Ads_ShowPlayOn);
        eng::RegisterMethod<S>(kind, "Ads_HidePlayOn", &S::Ads_HidePlayOn);
        eng::RegisterMethod<S>(kind, "Ads_DisableIS", &S::Ads_DisableIS);
        eng::RegisterMethod<S>(kind, "Ads_DisableRV", &S::Ads_DisableRV);
        eng::RegisterMethod<S>(kind, "Ads_DisableBN", &S::Ads_DisableBN);
        eng::RegisterMethod<S>(kind, "Events_TryStage", &S::Events_TryStage);
        eng::RegisterMethod<S>(kind, "Events_ClearStage", &S::Events_ClearStage);
        eng::RegisterMethod<S>(kind, "Show_MediationDebugger", &S::Show_MediationDebugger);
        return true;
    }();
    (void)once;
}
