#include "sdk/ads/AdsManager.h"

#include <string>

#include "sdk/CorvessaLogger.h"
#include "sdk/CorvessaSettings.h"

namespace Vellumark {
namespace {

// The ids the refusal lines end with: "" without settings or before the tables exist.
std::string InterstitialId() {
    auto settings = CorvessaSettings::Instance();
    return settings ? settings->adSettings.interstitialAdUnitId() : std::string();
}

std::string RewardedId() {
    auto settings = CorvessaSettings::Instance();
    return settings ? settings->adSettings.rewardedAdUnitId() : std::string();
}

}  // namespace

bool AdsManager::ShowInterstitial() {
    CorvessaLogger::Info(
        "ShowInterstitial is called but interstitial ad is not created or has been destroyed - AD UNIT ID: " +
        InterstitialId());
    return false;
}

bool AdsManager::ShowRewarded(std::function<void()> onRewarded) {
    CorvessaLogger::Info(
        "ShowRewarded is called but rewarded ad is not created or has been destroyed! - AD UNIT ID: " +
        RewardedId());
    return false;
}

}  // namespace Vellumark
