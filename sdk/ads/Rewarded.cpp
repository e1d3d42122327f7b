/*
 * Runs the rewarded ad on top of the shared fullscreen ad rules and pays out through a stored
 * callback. Create builds the object and calls Start, which subscribes to mediation events and
 * then requests the first load. A caller stores its callback with SetReward and then calls Show;
 * the reward event runs the callback, while closing or failing to display goes to the inherited
 * after-show step.
 */
#include "sdk/ads/Rewarded.h"

#include <utility>

#include "sdk/CorvessaLogger.h"
#include "sdk/ads/Subscription.h"

namespace Vellumark {

Rewarded::Rewarded() : FullscreenAdType(AdType::Rewarded) {}

std::shared_ptr<Rewarded> Rewarded::Create() {
    // Ownership by a shared_ptr has to exist before Start, which calls shared_from_this.
    std::shared_ptr<Rewarded> self(new Rewarded());
    self->Start();
    return self;
}

void Rewarded::Start() {
    CorvessaLogger::Info("Createing Rewarded Ad");
    auto self = std::static_pointer_cast<Rewarded>(shared_from_this());
    auto& ev = svc::Mediation::Events();
    SubscribeWeak(ev.RewardedLoaded, Key("Loaded"), self, &Rewarded::OnLoaded);
    SubscribeWeak(ev.RewardedLoadFailed, Key("LoadFailed"), self, &Rewarded::OnLoadFailed);
    SubscribeWeak(ev.RewardedDisplayFailed, Key("DisplayFailed"), self, &Rewarded::OnDisplayFailed);
    SubscribeWeak(ev.RewardedDisplayed, Key("Displayed"), self, &Rewarded::OnDisplayed);
    SubscribeWeak(ev.RewardedHidden, Key("Hidden"), self, &Rewarded::OnHidden);
    SubscribeWeak(ev.RewardedReceivedReward, Key("ReceivedReward"), self, &Rewarded::OnReceivedReward);
    // Requested last, so the handlers above are ready for its result.
    FirstLoad("Loading APS Rewarded Ad");
}

bool Rewarded::IsReady() {
    return IsReadyFor(AdType::Rewarded);
}

bool Rewarded::Show() {
    if (!IsReady()) {
        CorvessaLogger::Info("Rewarded ad is not loaded yet");
        PlainLoad(AdType::Rewarded);
        // The stored callback is kept on this path, so it is still pending for a later show.
        return false;
    }
    CallOnBeforeShow();
    CorvessaLogger::Info("Show Rewarded");
    ShowCurrent();
    return true;
}

void Rewarded::Dispose() {
    CorvessaLogger::Info("Disposing Rewarded Ad");
    disposed_ = true;
    // Also releases whatever the callback captured.
    _onRewarded = nullptr;
    auto& ev = svc::Mediation::Events();
    ev.RewardedLoaded.Remove(Key("Loaded"));
    ev.RewardedLoadFailed.Remove(Key("LoadFailed"));
    ev.RewardedDisplayFailed.Remove(Key("DisplayFailed"));
    ev.RewardedDisplayed.Remove(Key("Displayed"));
    ev.RewardedHidden.Remove(Key("Hidden"));
    ev.RewardedReceivedReward.Remove(Key("ReceivedReward"));
}

void Rewarded::SetReward(std::function<void()> onRewarded) {
    _onRewarded = std::move(onRewarded);
}

void Rewarded::OnLoaded(const std::string&, const svc::MediationAdInfo&) {
    HandleLoaded();
}

void Rewarded::OnLoadFailed(const std::string&, const svc::MediationErrorInfo&) {
    HandleLoadFailed();
}

void Rewarded::OnDisplayFailed(const std::string&, const svc::MediationErrorInfo&,
                               const svc::MediationAdInfo&) {
    HandleAfterShow();
}

void Rewarded::OnDisplayed(const std::string&, const svc::MediationAdInfo&) {}

void Rewarded::OnHidden(const std::string&, const svc::MediationAdInfo&) {
    // Closing does not clear _onRewarded: a reward event that arrives after the close still finds
    // its callback, and an unearned one stays until replaced, run or disposed of.
    HandleAfterShow();
}

void Rewarded::OnReceivedReward(const std::string&, const svc::MediationReward&,
                                const svc::MediationAdInfo&) {
    // Moved into a local, so a callback that disposes this ad clears the member and not the
    // function being run. A second reward event finds nothing stored and does nothing.
    std::function<void()> callback = std::exchange(_onRewarded, nullptr);
    if (callback) callback();
}

}  // namespace Vellumark
