#include "framework/BaseScene.h"

#include "engine/ui/EventSystem.h"
#include "framework/Managers.h"
#include "framework/ResourceManager.h"
#include "framework/SceneManagerEx.h"

void BaseScene::Awake() {
    Init();
    Managers::Scene()->SetCurrentScene(this);
    // One input event system per scene: an active one is made sure to be enabled, and without one the
    // template "EventSystem" is instanced.
    eng::EventSystem* events = nullptr;
    eng::Engine::Get().ForEachObject([&](eng::GameObject& go) {
        if (!events && go.activeInHierarchy()) events = go.GetComponent<eng::EventSystem>();
    });
    if (events) {
        events->gameObject().SetActive(true);
        events->SetEnabled(true);
    } else {
        Managers::Resource()->Instantiate("EventSystem");
    }
}
