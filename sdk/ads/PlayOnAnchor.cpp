/*
 * Links the audio logo ad to this UI element's rect and then removes the component. Awake caches
 * the rect and canvas, Start tries the link at once, and if that fails the audio-ad SDK's
 * start-finished event triggers a second try.
 */
#include "sdk/ads/PlayOnAnchor.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/world/Engine.h"
#include "engine/world/GameObject.h"
#include "sdk/CorvessaLogger.h"
#include "sdk/ads/AdsManager.h"

namespace Vellumark {

void PlayOnAnchor::Awake() {
    _rt = eng::Ref<eng::RectTransform>(gameObject().GetComponent<eng::RectTransform>());
    _canvas = eng::Ref<eng::Canvas>(gameObject().GetComponentInParent<eng::Canvas>(true));
    if (!_canvas) CorvessaLogger::Error("PlayOnAnchor must be a descendant of Canvas!");
}

eng::RectTransform* PlayOnAnchor::rect() const {
    return _rt ? _rt.Get() : nullptr;
}

eng::Canvas* PlayOnAnchor::canvas() const {
    return _canvas ? _canvas.Get() : nullptr;
}

void PlayOnAnchor::Start() {
    if (AdsManager::LinkLogoToRectTransform(_anchor, rect(), canvas())) {
        eng::Engine::Get().Destroy(this);
        return;
    }
    auto& finished = svc::AudioAd::InitializationFinished();
    // Removing first keeps a handler that is already registered from being added twice.
    finished.Remove(this, &PlayOnAnchor::LinkLogoToRectTransform);
    finished.Add(this, &PlayOnAnchor::LinkLogoToRectTransform);
}

void PlayOnAnchor::LinkLogoToRectTransform() {
    AdsManager::LinkLogoToRectTransform(_anchor, rect(), canvas());
    // Destroyed whatever the link answered, so there is no third try.
    eng::Engine::Get().Destroy(this);
}

void PlayOnAnchor::OnDisable() {
    // The event was given a raw pointer to this component, so the registration must not outlive
    // it.
    svc::AudioAd::InitializationFinished().Remove(this, &PlayOnAnchor::LinkLogoToRectTransform);
}

}  // namespace Vellumark
