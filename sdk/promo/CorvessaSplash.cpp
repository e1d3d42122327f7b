/*
 * Turns animation events into the steps of a scene handover. Awake marks the transfer's object to
 * outlive the scene switch, which the fade event then lets happen. The fade event has to come
 * before the one that destroys that object, since releasing the load needs the transfer.
 */
#include "sdk/promo/CorvessaSplash.h"

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/world/Engine.h"

namespace Vellumark {

void CorvessaSplash::Awake() {
    if (AsyncSceneTransfer* transfer = _sceneTransfer.Get())
        eng::Engine::Get().DontDestroyOnLoad(&transfer->gameObject());
    else
        eng::Log::Warning("CorvessaSplash has no scene transfer: it cannot hand over to the next scene");
}

void CorvessaSplash::OnFadeComplete() {
    AsyncSceneTransfer* transfer = _sceneTransfer.Get();
    if (transfer && transfer->HasLoad()) transfer->Transfer();
}

void CorvessaSplash::DestroyCanvas() {
    eng::Engine& engine = eng::Engine::Get();
    if (AsyncSceneTransfer* transfer = _sceneTransfer.Get()) engine.Destroy(&transfer->gameObject());
    engine.Service<eng::Assets>().UnloadUnused();
}

void CorvessaSplash::OnAnimationEvent(std::string_view function, const eng::AnimationEventArgs&) {
    // Names are matched exactly, and an event with another name is ignored.
    if (function == "OnFadeComplete")
        OnFadeComplete();
    else if (function == "DestroyCanvas")
        DestroyCanvas();
}

}  // namespace Vellumark
