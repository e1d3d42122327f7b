#pragma once
#include <memory>
#include <string>

#include "sdk/ads/FullscreenAdType.h"
#include "services/Mediation.h"

namespace Vellumark {

// The interstitial ad: the fullscreen rules (FullscreenAdType) plus a minimum interval between shows.
// The interval timer restarts when an interstitial closes and, when resetTimerOnRewarded was on at
// creation, when a rewarded ad closes or grants its reward; it starts at 0, so the first show of an
// object waits until the app has run for interstitialInterval seconds of real time.
class Interstitial final : public FullscreenAdType {
public:
    // Makes the object: "Createing Interstitial Ad", its mediation subscriptions (loaded, load failed,
    // display failed, hidden (after-show and reload), hidden (interval timer), and with
    // resetTimerOnRewarded the rewarded hidden and reward events (interval timer)), then its first load.
    static std::shared_ptr<Interstitial> Create();

    bool IsReady() override;
    // Not ready: "Interstitial ad is not loaded yet", a load, false. Within the interval: the frequency
    // line with the seconds left, false. Otherwise the before-show event, "Show Interstitial", the show,
    // true.
    bool Show() override;
    // "Disposing Interstitial Ad", then every handler the creation can add is removed.
    void Dispose() override;

    // The timestamp plus interstitialInterval minus the real-time clock now (negative once passed).
    float GetTimeUntilNextInterstitial() const;
    float lastInterstitialTimestamp() const { return _lastInterstitialTimestamp; }

private:
    Interstitial();
    void Start();

    void OnLoaded(const std::string& id, const svc::MediationAdInfo& info);
    void OnLoadFailed(const std::string& id, const svc::MediationErrorInfo& error);
    void OnDisplayFailed(const std::string& id, const svc::MediationErrorInfo& error,
                         const svc::MediationAdInfo& info);
    void OnHidden(const std::string& id, const svc::MediationAdInfo& info);
    void OnHiddenTimer(const std::string& id, const svc::MediationAdInfo& info);
    void OnRewardedHiddenTimer(const std::string& id, const svc::MediationAdInfo& info);
    void OnRewardedRewardTimer(const std::string& id, const svc::MediationReward& reward,
                               const svc::MediationAdInfo& info);

    float _lastInterstitialTimestamp = 0;
};

}  // namespace Vellumark
