#pragma once
#include <string_view>

#include "engine/animation/Animator.h"
#include "engine/core/Ref.h"
#include "engine/world/Component.h"
#include "engine/world/GameObject.h"
#include "sdk/promo/AsyncSceneTransfer.h"

namespace Vellumark {

// The splash: keeps its scene transfer's object alive over the scene switch and hands over when its
// animation says so. The animation calls "OnFadeComplete" (releases the held load) and "DestroyCanvas"
// (destroys the transfer's object with everything under it, then frees the assets nothing holds).
class CorvessaSplash final : public eng::Component, public eng::AnimationEventReceiver {
public:
    eng::Ref<AsyncSceneTransfer> _sceneTransfer;
    // Authored for the animation; no code reads them.
    eng::Ref<eng::GameObject> _canvasGroup;
    eng::Ref<eng::GameObject> _fadeAnimator;
    eng::Ref<eng::GameObject> _logoImage;

    void OnFadeComplete();
    void DestroyCanvas();

    void Awake() override;
    void OnAnimationEvent(std::string_view function, const eng::AnimationEventArgs& args) override;
};

}  // namespace Vellumark
