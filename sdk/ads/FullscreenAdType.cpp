/*
 * Drives loading, showing and retrying for both fullscreen formats, with the format value choosing
 * the id and the mediation call. FirstLoad leads to PlainLoad directly or through a bid; later the
 * Handle methods answer load, failure and close results. The loading helpers are static and work
 * from the format alone, so a delayed reload needs no object. The before- and after-show events
 * and the serial counter live in SdkState, shared by the objects of both formats.
 */
#include "sdk/ads/FullscreenAdType.h"

#include <algorithm>
#include <utility>

#include "engine/world/Engine.h"
#include "sdk/CorvessaLogger.h"
#include "sdk/SdkState.h"
#include "sdk/ads/AdSettings.h"
#include "sdk/ads/AdsManager.h"
#include "sdk/ads/LiveAdSettings.h"
#include "sdk/ads/Subscription.h"
#include "services/HeaderBidding.h"
#include "services/Mediation.h"

namespace Vellumark {
namespace {

// Both arguments are taken by value because the coroutine outlives the call that started it. The
// id is looked up only after the wait, so a level change made meanwhile is honoured.
eng::Routine DelayedReload(AdType format, float seconds) {
    co_await eng::WaitForSecondsRealtime{seconds};
    FullscreenAdType::PlainLoad(format);
}

const char* KindName(AdType format) {
    return format == AdType::Interstitial ? "Interstitial" : "Rewarded";
}

}  // namespace

eng::Event<>& FullscreenAdType::OnBeforeShow() {
    return SdkState::Get().ads.onBeforeShow;
}

eng::Event<>& FullscreenAdType::OnAfterShow() {
    return SdkState::Get().ads.onAfterShow;
}

// The serial goes into the subscription keys, so removing an old object's handlers leaves those of
// its successor in place.
FullscreenAdType::FullscreenAdType(AdType format)
    : format_(format), serial_(SdkState::Get().ads.nextAdObject++) {}

std::string FullscreenAdType::CurrentAdUnitId(AdType format) {
    const AdSettings* s = LiveAdSettings();
    if (!s) return {};
    return format == AdType::Interstitial ? s->interstitialAdUnitId() : s->rewardedAdUnitId();
}

bool FullscreenAdType::IsReadyFor(AdType format) {
    const std::string id = CurrentAdUnitId(format);
    return format == AdType::Interstitial ? svc::Mediation::IsInterstitialReady(id)
                                          : svc::Mediation::IsRewardedReady(id);
}

void FullscreenAdType::PlainLoad(AdType format) {
    // Makes repeated calls harmless once an ad is ready, for example when a delayed reload fires
    // after another load has already succeeded.
    if (IsReadyFor(format)) return;
    const std::string id = CurrentAdUnitId(format);
    if (format == AdType::Interstitial)
        svc::Mediation::LoadInterstitial(id);
    else
        svc::Mediation::LoadRewarded(id);
}

void FullscreenAdType::StartDelayedReload(AdType format, float seconds) {
    eng::Engine::Get().StartTask(DelayedReload(format, seconds), std::string("Reload") + KindName(format));
}

void FullscreenAdType::CallOnBeforeShow() {
    eng::Event<>& e = OnBeforeShow();
    if (!e.Empty()) e.Raise();
}

void FullscreenAdType::CallOnAfterShow() {
    eng::Event<>& e = OnAfterShow();
    if (!e.Empty()) e.Raise();
}

void FullscreenAdType::SetLocalExtra(AdType format, const char* key, const nlohmann::json& value) {
    const std::string id = CurrentAdUnitId(format);
    if (format == AdType::Interstitial)
        svc::Mediation::SetInterstitialLocalExtraParameter(id, key, value);
    else
        svc::Mediation::SetRewardedLocalExtraParameter(id, key, value);
}

void FullscreenAdType::FirstLoad(const char* preBidLine) {
    const AdSettings* s = LiveAdSettings();
    if (!s || !s->HasAPSKey(format_)) {
        PlainLoad(format_);
        return;
    }
    CorvessaLogger::Info(preBidLine);
    const std::string slot = format_ == AdType::Interstitial ? s->AOS_APS_IS_SlotID : s->AOS_APS_RV_SlotID;
    svc::BidRequest request(svc::BidRequest::Kind::Video, 320, 480, slot);
    // A late answer reaches a disposed object (replaced or disabled) and does nothing: the new object, if
    // any, made its own first load.
    std::weak_ptr<FullscreenAdType> weak = shared_from_this();
    // Copied so that the callbacks can pass it to the static helpers without reading the object.
    const AdType format = format_;
    request.onSuccess = [weak, format](const svc::BidResponse& response) {
        std::shared_ptr<FullscreenAdType> self = weak.lock();
        if (!self || self->IsDisposed()) return;
        // The extra is set before the load so that the request can use it; both steps look up the
        // id at answer time.
        SetLocalExtra(format, "amazon_ad_response", response.GetResponse());
        PlainLoad(format);
    };
    request.onFailure = [weak, format](const svc::BidError& error) {
        std::shared_ptr<FullscreenAdType> self = weak.lock();
        if (!self || self->IsDisposed()) return;
        SetLocalExtra(format, "amazon_ad_error", error.GetInstance());
        // A failed bid still loads, so mediation can fill the ad without one.
        PlainLoad(format);
    };
    request.LoadAd();
}

void FullscreenAdType::HandleLoaded() {
    _retryAttempt = 0;
}

void FullscreenAdType::HandleLoadFailed() {
    // The step rises before the delay is computed and then stays at the cap: failures in a row
    // from 0 give steps 1, 2, 3, 3 and waits of 25, 50, 75, 75 seconds.
    _retryAttempt = std::min(_retryAttempt + 1, MaxRetryCount);
    const AdSettings& s = LiveAdSettingsOrDefaults();
    const AdUnitLevel level =
        format_ == AdType::Interstitial ? s.interstitialAdUnitLevel : s.rewardedAdUnitLevel;
    // The step counted at Default is not carried over: the successor starts at 0, so its first
    // failure at Backup waits 25 seconds.
    if (level != AdUnitLevel::Default) {
        StartDelayedReload(format_, static_cast<float>(_retryAttempt * RetryInterval));
        return;
    }
    // The facade disposes of this object and makes its successor now; the handler that called this
    // keeps the object alive until it returns, and nothing below touches it.
    AdsManager::ChangeAdUnitLevel(format_, AdUnitLevel::Backup);
}

// Subscribers run before the next load is requested, so a settings change made in a handler
// already applies to that load.
void FullscreenAdType::HandleAfterShow() {
    CallOnAfterShow();
    PlainLoad(format_);
}

// Only forwards the request: checking readiness and raising the before-show event are left to the
// caller.
void FullscreenAdType::ShowCurrent() {
    const std::string id = CurrentAdUnitId(format_);
    if (format_ == AdType::Interstitial)
        svc::Mediation::ShowInterstitial(id);
    else
        svc::Mediation::ShowRewarded(id);
}

// Subscribing and removing must pass the same handler name, since the key is rebuilt each time
// from the format, the serial and that name.
std::string FullscreenAdType::Key(std::string_view handler) const {
    return SubscriptionKey(KindName(format_), serial_, handler);
}

}  // namespace Vellumark
