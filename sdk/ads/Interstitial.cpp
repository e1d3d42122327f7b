/*
 * Runs the interstitial ad on top of the shared fullscreen ad rules and limits how often it can be
 * shown. Create builds the object and calls Start, which subscribes to mediation events and then
 * requests the first load. Events drive the rest: load results and closings go to the inherited
 * handlers, while separate timer handlers write _lastInterstitialTimestamp. Show compares that
 * timestamp with the real-time clock and the current interval setting. Dispose marks the object
 * disposed and removes its subscriptions.
 */
#include "sdk/ads/Interstitial.h"

#include <fmt/format.h>

#include "sdk/CorvessaLogger.h"
#include "sdk/ads/AdSettings.h"
#include "sdk/ads/LiveAdSettings.h"
#include "sdk/ads/Subscription.h"

namespace Vellumark {

Interstitial::Interstitial() : FullscreenAdType(AdType::Interstitial) {}

std::shared_ptr<Interstitial> Interstitial::Create() {
    // The shared_ptr must own the object before Start runs, because Start calls shared_from_this.
    std::shared_ptr<Interstitial> self(new Interstitial());
    self->Start();
    return self;
}

void Interstitial::Start() {
    CorvessaLogger::Info("Createing Interstitial Ad");
    auto self = std::static_pointer_cast<Interstitial>(shared_from_this());
    auto& ev = svc::Mediation::Events();
    SubscribeWeak(ev.InterstitialLoaded, Key("Loaded"), self, &Interstitial::OnLoaded);
    SubscribeWeak(ev.InterstitialLoadFailed, Key("LoadFailed"), self, &Interstitial::OnLoadFailed);
    SubscribeWeak(ev.InterstitialDisplayFailed, Key("DisplayFailed"), self, &Interstitial::OnDisplayFailed);
    SubscribeWeak(ev.InterstitialHidden, Key("Hidden"), self, &Interstitial::OnHidden);
    SubscribeWeak(ev.InterstitialHidden, Key("HiddenTimer"), self, &Interstitial::OnHiddenTimer);
    // Read once, here: switching the setting later neither adds nor removes these two handlers.
    if (LiveAdSettingsOrDefaults().resetTimerOnRewarded) {
        SubscribeWeak(ev.RewardedHidden, Key("RewardedHiddenTimer"), self,
                      &Interstitial::OnRewardedHiddenTimer);
        SubscribeWeak(ev.RewardedReceivedReward, Key("RewardedRewardTimer"), self,
                      &Interstitial::OnRewardedRewardTimer);
    }
    // Comes after the subscriptions so that the result of this load finds its handlers in place.
    FirstLoad("Loading APS Interstitial");
}

bool Interstitial::IsReady() {
    return IsReadyFor(AdType::Interstitial);
}

bool Interstitial::Show() {
    // Checked before the interval, so a call made too early still requests a missing ad.
    if (!IsReady()) {
        CorvessaLogger::Info("Interstitial ad is not loaded yet");
        PlainLoad(AdType::Interstitial);
        return false;
    }
    const float interval = LiveAdSettingsOrDefaults().interstitialInterval;
    // With an interval of 30 and a close at 100, a call at 125 is refused with 5 seconds left and
    // one at 130 passes. Showing does not move the timestamp.
    if (RealTimeNow() >= _lastInterstitialTimestamp + interval) {
        CallOnBeforeShow();
        CorvessaLogger::Info("Show Interstitial");
        ShowCurrent();
        return true;
    }
    CorvessaLogger::Info(
        fmt::format("You are trying to show interstitial ad too frequently.\nPlease wait {} seconds before "
                    "showing another "
                    "Interstitial",
                    _lastInterstitialTimestamp + interval - RealTimeNow()));
    return false;
}

void Interstitial::Dispose() {
    CorvessaLogger::Info("Disposing Interstitial Ad");
    // Set before the removals: SubscribeWeak's wrapper tests it, so a raise already under way
    // skips this object.
    disposed_ = true;
    auto& ev = svc::Mediation::Events();
    ev.InterstitialLoaded.Remove(Key("Loaded"));
    ev.InterstitialLoadFailed.Remove(Key("LoadFailed"));
    ev.InterstitialDisplayFailed.Remove(Key("DisplayFailed"));
    ev.InterstitialHidden.Remove(Key("Hidden"));
    ev.InterstitialHidden.Remove(Key("HiddenTimer"));
    ev.RewardedHidden.Remove(Key("RewardedHiddenTimer"));
    ev.RewardedReceivedReward.Remove(Key("RewardedRewardTimer"));
}

float Interstitial::GetTimeUntilNextInterstitial() const {
    return _lastInterstitialTimestamp + LiveAdSettingsOrDefaults().interstitialInterval - RealTimeNow();
}

void Interstitial::OnLoaded(const std::string&, const svc::MediationAdInfo&) {
    HandleLoaded();
}

void Interstitial::OnLoadFailed(const std::string&, const svc::MediationErrorInfo&) {
    HandleLoadFailed();
}

void Interstitial::OnDisplayFailed(const std::string&, const svc::MediationErrorInfo&,
                                   const svc::MediationAdInfo&) {
    // Gets the same follow-up as a close, but the interval timer is left alone.
    HandleAfterShow();
}

void Interstitial::OnHidden(const std::string&, const svc::MediationAdInfo&) {
    HandleAfterShow();
}

// Counts the interval from the close, so time spent watching the ad does not use it up.
void Interstitial::OnHiddenTimer(const std::string&, const svc::MediationAdInfo&) {
    _lastInterstitialTimestamp = RealTimeNow();
}

void Interstitial::OnRewardedHiddenTimer(const std::string&, const svc::MediationAdInfo&) {
    _lastInterstitialTimestamp = RealTimeNow();
}

void Interstitial::OnRewardedRewardTimer(const std::string&, const svc::MediationReward&,
                                         const svc::MediationAdInfo&) {
    _lastInterstitialTimestamp = RealTimeNow();
}

}  // namespace Vellumark
