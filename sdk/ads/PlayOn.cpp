/*
 * Drives the audio logo ad through the audio-ad SDK. Initialize creates the ad unit, subscribes,
 * and starts the SDK; OnInitialized then passes on consent and hooks up pause and revenue
 * reporting. From there, interstitial closes feed AutoShowPlayOn, which counts them and shows the
 * ad on some of them, while Show serves manual requests when that rule is off. Dispose drops
 * _adUnit, and the methods that use the unit test it for null first.
 */
#include "sdk/ads/PlayOn.h"

#include <limits>

#include <fmt/format.h>

#include "engine/world/GameObject.h"
#include "sdk/CorvessaLogger.h"
#include "sdk/SdkState.h"
#include "sdk/ads/AdSettings.h"
#include "sdk/ads/AdsManager.h"
#include "sdk/ads/LiveAdSettings.h"
#include "sdk/ads/Subscription.h"
#include "services/Attribution.h"

namespace Vellumark {
namespace {

// The start-failure handler: one function for the whole process.
void OnInitializationFailed(int32_t errorCode, const std::string& message) {
    CorvessaLogger::Error(
        fmt::format("PlayOn initialization failed with error code {} and message {}", errorCode, message));
}

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

}  // namespace

void PlayOn::ApplicationLifecycleTracker::OnApplicationPause(bool paused) {
    CorvessaLogger::Info(fmt::format("PlayOn OnApplicationPause({})", TrueFalse(paused)));
    svc::AudioAd::OnApplicationPause(paused);
}

// Takes a fresh number from the shared counter, so two PlayOn objects never share keys: serial 3
// gives "PlayOn#3.OnInitialized".
PlayOn::PlayOn() : serial_(SdkState::Get().ads.nextAdObject++) {}

std::string PlayOn::Key(const char* handler) const {
    return SubscriptionKey("PlayOn", serial_, handler);
}

void PlayOn::Initialize() {
    const AdSettings& s = LiveAdSettingsOrDefaults();
    _adUnit = svc::AudioAd::CreateAdUnit(svc::AudioAdUnitType::AudioLogoAd);
    const PlayOnPosition& position = s.playOnPosition;
    // When this is off, the logo gets its place later through LinkLogoToRectTransform.
    if (position.useScreenPositioning)
        _adUnit->SetLogo(position.playOnLogoAnchor, position.playOnLogoOffset.x, position.playOnLogoOffset.y,
                         position.playOnLogoSize);
    // Both start events are subscribed before the SDK is started below, so an immediate answer is
    // not missed.
    SubscribeWeak(svc::AudioAd::InitializationFinished(), Key("OnInitialized"), shared_from_this(),
                  &PlayOn::OnInitialized);
    // A plain function that touches no PlayOn object, so it can stay registered after Dispose.
    svc::AudioAd::InitializationFailed().Add(&OnInitializationFailed);
    // Decides once whether closes are counted at all; raising the setting from 0 later does not
    // add the handler.
    if (s.playOnInterstitialCount >= 1)
        SubscribeWeak(svc::Mediation::Events().InterstitialHidden, Key("AutoShowPlayOn"), shared_from_this(),
                      &PlayOn::AutoShowPlayOn);
    svc::AudioAd::Initialize(s.AOS_PlayOnApiKey, s.iOS_storeID);
}

void PlayOn::OnInitialized() {
    // Start-up work runs once per object, so the handler takes itself off first; a repeated event
    // would otherwise add a second lifecycle tracker.
    svc::AudioAd::InitializationFinished().Remove(Key("OnInitialized"));
    if (eng::GameObject* dispatcher = svc::AudioAd::DispatcherObject())
        dispatcher->AddComponent<ApplicationLifecycleTracker>();
    const bool consent = AdsManager::HAS_USER_CONSENT();
    svc::AudioAd::SetGdprConsent(consent);
    // Do-not-sell is the inverse of consent: without consent the flag is true.
    svc::AudioAd::SetDoNotSell(!consent, AdsManager::US_PRIVACY_STRING());
    svc::AudioAd::SetIsChildDirected(false);
    if (_adUnit)
        SubscribeWeak(_adUnit->OnImpression, Key("OnAdImpression"), shared_from_this(),
                      &PlayOn::OnAdImpression);
}

void PlayOn::AutoShowPlayOn(const std::string& /*adUnitId*/, const svc::MediationAdInfo& /*adInfo*/) {
    const int32_t every = LiveAdSettingsOrDefaults().playOnInterstitialCount;
    // A count changed to 0 or less after the start turns the rule off rather than dividing by it.
    if (every <= 0 || !_adUnit) return;
    const int32_t previous = _shownCount;
    // The count stops at the largest int32_t, as adding one more would be signed overflow.
    if (previous == std::numeric_limits<int32_t>::max()) return;
    _shownCount = previous + 1;
    // Tests the count before this close: with every = 3, previous values 0, 3 and 6 pass, so the
    // 1st, 4th and 7th closes show the ad.
    if (previous % every != 0) return;
    if (_adUnit->IsAdAvailable()) {
        _adUnit->ShowAd();
    } else {
        CorvessaLogger::Info("PlayOn Ad Unit is not available yet");
        // Takes this close back out of the count so the next one tries again: with every = 3 and
        // previous = 3, the count returns to 3 and the next close passes the test too.
        --_shownCount;
    }
}

void PlayOn::OnAdImpression(const svc::AudioAdImpression& impression) {
    svc::AdRevenueRecord record;
    record.adPlatform = AD_PLATFORM;
    record.currency = AD_CURRENCY;
    // Dividing by a double keeps the fraction: 2500 is reported as 2.5.
    record.revenue = impression.revenue / 1000.0;
    record.placementId = impression.placementId;
    record.adType = svc::AudioAdUnitTypeName(impression.adUnitType);
    svc::Attribution::AdRevenue(record);
}

// Tells whether the SDK has started, not whether an ad is available; Show checks availability
// itself.
bool PlayOn::IsReady() {
    if (svc::AudioAd::IsInitialized()) return true;
    CorvessaLogger::Info("PlayOn is not initialized");
    return false;
}

bool PlayOn::Show() {
    if (!_adUnit) return false;
    const int32_t every = LiveAdSettingsOrDefaults().playOnInterstitialCount;
    // Manual and automatic showing exclude each other, judged by the setting at the time of the
    // call.
    if (every > 0) {
        CorvessaLogger::Warn(fmt::format(
            "PlayOn is set to show after {}. Do you really want to manually show PlayOn?", every));
        return false;
    }
    if (_adUnit->IsAdAvailable()) {
        CorvessaLogger::Info("Show PlayOn");
        _adUnit->ShowAd();
        return true;
    }
    CorvessaLogger::Info("PlayOn Ad Unit is not available yet");
    return false;
}

void PlayOn::Hide() {
    if (!_adUnit) return;
    CorvessaLogger::Info("Hide PlayON");
    _adUnit->CloseAd();
}

void PlayOn::LinkLogoToRectTransform(svc::LogoPosition position, eng::RectTransform* rect,
                                     eng::Canvas* canvas) {
    if (!_adUnit) return;
    // A logo placed by screen position in Initialize must not be moved onto a rect as well.
    if (LiveAdSettingsOrDefaults().playOnPosition.useScreenPositioning) {
        CorvessaLogger::Info("Using legacy PlayOn positioning! Do not use PlayOnAnchor");
        return;
    }
    _adUnit->LinkLogoToRectTransform(position, rect, canvas, svc::LogoSizing::Flexible);
}

void PlayOn::Dispose() {
    if (disposed_) return;
    // The other keyed handlers stay registered, but their SubscribeWeak wrappers do nothing once
    // disposed_ is true.
    svc::Mediation::Events().InterstitialHidden.Remove(Key("AutoShowPlayOn"));
    // The unit is told to dispose before the pointer is dropped, since holders of a copy from
    // adUnit() could keep it alive.
    if (_adUnit) _adUnit->DisposeAd();
    _adUnit.reset();
    disposed_ = true;
}

}  // namespace Vellumark
