#pragma once
#include <cstdint>
#include <functional>

#include "engine/core/Ref.h"
#include "engine/world/Component.h"
#include "engine/world/GameObject.h"

namespace eng {
class Button;
class RectTransform;
}  // namespace eng

// The SDK test screen: buttons that drive the ads facade and the event tracker by hand. Every frame
// the labels show whether each ad format is ready, and a full-screen canvas covers the screen while an
// interstitial or rewarded ad is up. The scene binds its buttons to the public operations below.
//
// Before the first frame it subscribes its handlers to the facade's events (removing each first, so a
// repeated hook-up never holds one twice) and gives the in-game-ad SDK the main camera; when destroyed
// it removes all six subscriptions. The label of a button is the text among its children; a button
// without one keeps its text, and a button that is not set is left alone.
class CorvessaTestScript final : public eng::Component {
public:
    eng::Ref<eng::GameObject> _bigBadCanvas;
    eng::Ref<eng::RectTransform> _playonAdUnitAnchor;
    eng::Ref<eng::Button> _initializeAdsManagerButton;
    eng::Ref<eng::Button> _showInterstitialButton;
    eng::Ref<eng::Button> _showRewardedButton;
    eng::Ref<eng::Button> _showBannerButton;
    eng::Ref<eng::Button> _hideBannerButton;

    void Ads_InitializeAdsManager();
    void Ads_ShowIS();
    // The reward callback logs "-- Your Reward --"; it is made at the first use and reused.
    void Ads_ShowRV();
    void Ads_ShowBN();
    void Ads_HideBN();
    // Links the audio logo to _playonAdUnitAnchor at the centre, on the nearest canvas above it.
    void Ads_SetPlayOnPos();
    void Ads_ShowPlayOn();
    void Ads_HidePlayOn();
    void Ads_DisableIS();
    void Ads_DisableRV();
    void Ads_DisableBN();
    void Events_TryStage(int32_t stageNum);
    void Events_ClearStage(int32_t stageNum);
    void Show_MediationDebugger();

    void Start() override;
    // The relabelling.
    void Update() override;
    void OnDestroy() override;

    // Registers the kind and its operations for the scene's buttons. Idempotent.
    static void RegisterKind();

private:
    void HideInitializeAdsManagerButton();
    void ShowBadCanvas();
    void HideBadCanvas();
    void OnRewarededReady();
    void Subscribe();
    void Unsubscribe();

    std::function<void()> _onRewarded;
    char waitLabel_[96] = {};  // the interval's waiting label
};
