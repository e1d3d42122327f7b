#pragma once

#include "sdk/ads/AdTypeBase.h"
#include "services/AudioAd.h"

namespace eng {
class Canvas;
class RectTransform;
}  // namespace eng

namespace Vellumark {

// The audio logo ad: the audio-ad SDK's logo ad unit, made at most once by the facade's staged creation
// and never disposed of by the system. The facade reaches it through these operations only.
//
// This build does not carry the audio-ad SDK yet: the facade's staged creation skips the logo ad as it
// does for an empty key, so no object of this class is made, and the operations below answer as an ad
// that never became ready.
class PlayOn final : public AdTypeBase {
public:
    // Starts the audio-ad SDK and places the logo; called once, right after construction.
    void Initialize();
    // Whether the audio-ad SDK has started.
    bool IsReady() override;
    bool Show() override;
    void Hide();
    // Links the logo to a UI rect on a canvas at a position.
    void LinkLogoToRectTransform(svc::LogoPosition position, eng::RectTransform* rect, eng::Canvas* canvas);
    void Dispose() override;
};

}  // namespace Vellumark
