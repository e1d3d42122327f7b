#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "sdk/ads/AdType.h"

namespace Vellumark {

class Interstitial;
class Rewarded;
class Banner;
class PlayOn;
class Adverty;

// The ads facade's and the ad types' process-wide state (a member of SdkState, so a test's new process
// starts it afresh). Main thread only.
struct AdsState {
    // AdsManager
    eng::Event<> onInitialized;       // one-shot: raised at the end of a completed staged creation
    eng::Event<> onRewardedAdLoaded;  // each loaded rewarded ad while a rewarded object exists
    std::string usPrivacyString;      // US_PRIVACY_STRING
    bool hasUserConsent = false;      // HAS_USER_CONSENT
    bool isInitializeRequested = false;
    AdType activeAdTypes = AdType::All;
    std::shared_ptr<Interstitial> interstitial;
    std::shared_ptr<Rewarded> rewarded;
    std::shared_ptr<Banner> banner;
    std::shared_ptr<PlayOn> playOn;
    std::shared_ptr<Adverty> adverty;

    // FullscreenAdType: the before- and after-show events shared by every fullscreen object; they
    // outlive the objects.
    eng::Event<> onBeforeShow;
    eng::Event<> onAfterShow;

    // Serial numbers of ad objects: the keys of their event subscriptions.
    uint64_t nextAdObject = 1;
};

}  // namespace Vellumark
