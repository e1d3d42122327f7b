#pragma once
#include <functional>

namespace Vellumark {

// The ads facade: the one way the game shows ads. Every operation reads the settings live
// (CorvessaSettings::Instance) and logs through CorvessaLogger. A refused call logs one fixed line and
// answers false; nothing is thrown. Until the ad types exist every show is refused with its
// "not created" line.
class AdsManager {
public:
    // Shows an interstitial. Without one: Info "ShowInterstitial is called but interstitial ad is not
    // created or has been destroyed - AD UNIT ID: " + the current interstitial id; false.
    static bool ShowInterstitial();
    // Shows a rewarded ad; `onRewarded` runs once, on the main thread, after the ad's reward. Without
    // one: Info "ShowRewarded is called but rewarded ad is not created or has been destroyed! - AD UNIT
    // ID: " + the current rewarded id; false, and the callback is not kept.
    static bool ShowRewarded(std::function<void()> onRewarded);
};

}  // namespace Vellumark
