#pragma once
#include <functional>

#include "services/Mediation.h"

namespace eng {
class Button;
}

// What the mediation stand-in draws when its presentation is on (the desktop player): placeholder ads
// made of the engine's own UI objects, on canvases above every game canvas, kept across scene loads.
// Their clocks count real time, so they go on while game time stands still.
namespace svc {

class MediationOverlay {
public:
    enum class Kind { Interstitial, Rewarded };

    // Seconds before the close button appears (interstitial) or the reward is granted (rewarded).
    static constexpr float kInterstitialCountdown = 3.0f;
    static constexpr float kRewardedCountdown = 5.0f;
    // Sorting orders of the two canvases (the game's screens and popups sort far below).
    static constexpr int kFullscreenOrder = 32000;
    static constexpr int kBannerOrder = 31000;

    // Covers the screen with a placeholder ad: a title and a countdown; when it ends, a rewarded ad
    // that grants its reward calls `onReward`, then a close button appears. The close removes the
    // overlay and calls `onClosed`. A second show while one is up replaces the first (whose close is
    // then never called).
    static void ShowFullscreen(Kind kind, bool grantsReward, std::function<void()> onReward,
                               std::function<void()> onClosed);
    // The close button of the showing overlay once it is up, else null (for tests).
    static eng::Button* CloseButton();
    // Whether a fullscreen overlay is up.
    static bool FullscreenShowing();

    // Shows the banner strip at a position (moving it when shown elsewhere), or hides it.
    static void ShowBannerStrip(BannerPosition position);
    static void HideBannerStrip();
    static bool BannerStripShowing();

    // Removes whatever is drawn, calling nothing.
    static void Clear();
};

}  // namespace svc
