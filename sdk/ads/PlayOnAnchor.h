#pragma once
#include "engine/core/Ref.h"
#include "engine/world/Component.h"
#include "services/AudioAd.h"

namespace eng {
class Canvas;
class RectTransform;
}  // namespace eng

namespace Vellumark {

// A UI element that hands its rect to the audio logo ad: once the ad exists (at its first frame, or
// when the audio-ad SDK reports its start finished) the logo is linked to this rect at `_anchor`, and
// the component removes itself.
class PlayOnAnchor final : public eng::Component {
public:
    // Where the logo sits relative to the rect (authored).
    svc::LogoPosition _anchor = svc::LogoPosition::TopLeft;

    // Takes the rect of its object and the nearest canvas among the object and its parents; without a
    // canvas, Error "PlayOnAnchor must be a descendant of Canvas!" (the component stays, and links
    // with no canvas).
    void Awake() override;
    // AdsManager::LinkLogoToRectTransform; when it answers true, the component removes itself; otherwise
    // it waits on the audio-ad SDK's start-finished event (registered exactly once).
    void Start() override;
    // The handler: the link (its answer not used), then the component removes itself.
    void LinkLogoToRectTransform();
    // Stops waiting on the event.
    void OnDisable() override;

private:
    eng::RectTransform* rect() const;
    eng::Canvas* canvas() const;

    eng::Ref<eng::RectTransform> _rt;
    eng::Ref<eng::Canvas> _canvas;
};

}  // namespace Vellumark
