#pragma once
#include <functional>
#include <memory>
#include <string>

#include "sdk/ads/FullscreenAdType.h"
#include "services/Mediation.h"

namespace Vellumark {

// The rewarded ad: the fullscreen rules (FullscreenAdType) plus a one-shot reward callback that its
// caller stores before each show.
class Rewarded final : public FullscreenAdType {
public:
    // Makes the object: "Createing Rewarded Ad", its mediation subscriptions (loaded, load failed,
    // display failed, displayed, hidden (after-show and reload), received reward), then its first load.
    static std::shared_ptr<Rewarded> Create();

    bool IsReady() override;
    // Not ready: "Rewarded ad is not loaded yet", a load, false. Otherwise the before-show event,
    // "Show Rewarded", the show, true.
    bool Show() override;
    // "Disposing Rewarded Ad", every handler removed; a pending callback is dropped unrun.
    void Dispose() override;

    // Stores the callback run at the next granted reward, replacing one stored before.
    void SetReward(std::function<void()> onRewarded);
    bool HasPendingReward() const { return static_cast<bool>(_onRewarded); }

private:
    Rewarded();
    void Start();

    void OnLoaded(const std::string& id, const svc::MediationAdInfo& info);
    void OnLoadFailed(const std::string& id, const svc::MediationErrorInfo& error);
    void OnDisplayFailed(const std::string& id, const svc::MediationErrorInfo& error,
                         const svc::MediationAdInfo& info);
    void OnDisplayed(const std::string& id, const svc::MediationAdInfo& info);
    void OnHidden(const std::string& id, const svc::MediationAdInfo& info);
    // The stored callback is taken out and cleared before it runs: it runs once, and a callback that
    // stores a new one (through ShowRewarded) keeps the new one.
    void OnReceivedReward(const std::string& id, const svc::MediationReward& reward,
                          const svc::MediationAdInfo& info);

    std::function<void()> _onRewarded;
};

}  // namespace Vellumark
