/*
 * Starts the in-game-ad SDK in the constructor, initialization first and camera binding second,
 * and stops it only through an explicit Dispose.
 */
#include "sdk/ads/Adverty.h"

#include "sdk/CorvessaLogger.h"
#include "sdk/ads/AdSettings.h"
#include "sdk/ads/AdsManager.h"
#include "sdk/ads/LiveAdSettings.h"
#include "services/InGameAd.h"

namespace Vellumark {

Adverty::Adverty(const eng::Camera* camera) {
    CorvessaLogger::Info("Initializing Adverty");
    const svc::InGameUserData userData{svc::InGameAgeSegment::Unknown, svc::InGameGender::Unknown};
    // Consent is read once, here, and passed negated: HAS_USER_CONSENT false gives true.
    svc::InGameAd::Init(LiveAdSettingsOrDefaults().AOS_AdvertyApiKey, svc::InGamePlatform::Mobile,
                        !AdsManager::HAS_USER_CONSENT(), userData, {});
    svc::InGameAd::SetMainCamera(camera);
}

void Adverty::Dispose() {
    CorvessaLogger::Info("Terminating Adverty");
    svc::InGameAd::Terminate();
}

}  // namespace Vellumark
