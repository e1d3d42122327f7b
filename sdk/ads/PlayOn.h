#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/world/Component.h"
#include "sdk/ads/AdTypeBase.h"
#include "services/AudioAd.h"
#include "services/Mediation.h"

namespace eng {
class Canvas;
class RectTransform;
}  // namespace eng

namespace Vellumark {

// The audio logo ad: the audio-ad SDK's logo ad unit, made at most once by the facade's staged creation
// (CreatePlayOn) and never disposed of by the system. It starts the audio-ad SDK, hands it the consent
// the start-up gave the facade once the SDK has started, places the logo (at a screen position from the
// settings, or on a UI rect a PlayOnAnchor supplies), shows the logo ad by itself after every n-th
// closed interstitial (n = playOnInterstitialCount, read live), forwards each impression's revenue to
// the attribution SDK and tells the SDK when the app is paused. Settings are read live from
// CorvessaSettings::Instance()->adSettings (defaults without settings). Main thread only.
class PlayOn final : public AdTypeBase, public std::enable_shared_from_this<PlayOn> {
public:
    static constexpr const char* AD_PLATFORM = "odeeo";
    static constexpr const char* AD_CURRENCY = "USD";

    // A component on the audio-ad SDK's dispatcher object: on each pause or resume, Info "PlayOn
    // OnApplicationPause(True|False)", then the SDK's app-pause notification.
    class ApplicationLifecycleTracker final : public eng::Component {
    public:
        void OnApplicationPause(bool paused) override;
    };

    // Does no work; the object must be owned by a std::shared_ptr before Initialize.
    PlayOn();

    // Right after construction: a logo ad unit; with useScreenPositioning on, the logo at
    // playOnLogoAnchor with playOnLogoOffset and playOnLogoSize; OnInitialized and the shared start-failure
    // handler added to the SDK's start events; with playOnInterstitialCount 1 or more, the automatic
    // show on every interstitial close; then the SDK started with AOS_PlayOnApiKey and iOS_storeID.
    void Initialize();
    // The audio-ad SDK has started; otherwise Info "PlayOn is not initialized" and false.
    bool IsReady() override;
    // With playOnInterstitialCount above 0: Warn "PlayOn is set to show after {n}. Do you really want to
    // manually show PlayOn?" and false. An ad available: Info "Show PlayOn", shown, true. Otherwise
    // Info "PlayOn Ad Unit is not available yet" and false. After Dispose: false, nothing logged.
    bool Show() override;
    // Info "Hide PlayON", then the ad closed (after Dispose: nothing).
    void Hide();
    // With useScreenPositioning on: Info "Using legacy PlayOn positioning! Do not use PlayOnAnchor".
    // Otherwise the logo linked to the rect on the canvas (may be null) at the position, flexibly sized.
    // After Dispose: nothing.
    void LinkLogoToRectTransform(svc::LogoPosition position, eng::RectTransform* rect, eng::Canvas* canvas);
    // The automatic show unsubscribed, the ad unit disposed of and dropped; every later call does
    // nothing.
    void Dispose() override;

    bool IsDisposed() const { return disposed_; }
    // Interstitial closes counted for the automatic show.
    int32_t shownCount() const { return _shownCount; }
    // The logo ad unit (null before Initialize and after Dispose).
    const std::shared_ptr<svc::AudioAdUnit>& adUnit() const { return _adUnit; }

private:
    void OnInitialized();
    void AutoShowPlayOn(const std::string& adUnitId, const svc::MediationAdInfo& adInfo);
    void OnAdImpression(const svc::AudioAdImpression& impression);
    std::string Key(const char* handler) const;

    std::shared_ptr<svc::AudioAdUnit> _adUnit;
    int32_t _shownCount = 0;
    bool disposed_ = false;
    uint64_t serial_;
};

}  // namespace Vellumark
