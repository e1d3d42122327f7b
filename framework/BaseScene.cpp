#include "framework/BaseScene.h"

#include "engine/EventSystem.h"
#include "framework/Managers.h"
#include "framework/ResourceManager.h"
#include "framework/SceneManagerEx.h"

void BaseScene::Awake() {
    Init();
    Managers::Scene()->SetCurrentScene(this);
    // One input event system per scene: made from its template when there is none, woken when asleep.
    if (auto* events = eng::Engine::Get().FindObjectOfType<eng::EventSystem>(true)) {
        events->gameObject().SetActive(true);
        events->SetEnabled(true);
    } else {
        Managers::Resource()->Instantiate("EventSystem");
    }
}
