/*
 * Turns bullets into a growing pile of money pieces and ends the stage when the runner arrives.
 * The pile's list gives both the height of the next piece and the zoom.
 */
#include "gameplay/run/Goal.h"

#include "engine/physics/Collider.h"
#include "framework/Managers.h"
#include "framework/ResourceManager.h"
#include "gameplay/CameraManager.h"
#include "gameplay/GameManager.h"

void Goal::OnTriggerEnter(eng::Collider& other) {
    eng::GameObject& go = other.gameObject();
    if (go.CompareTag("Bullet")) {
        MakeMoney();
        // Read after MakeMoney, so the first piece zooms by 1.
        if (CameraManager* camera = Managers::Camera()) camera->ZoomOut(static_cast<int>(_moneyList.size()));
        Managers::Resource()->Destroy(&go);
    }
    if (go.CompareTag("Player")) Managers::Game()->EndGame();
}

void Goal::MakeMoney() {
    const float n = static_cast<float>(_moneyList.size());
    eng::GameObject* money = Managers::Resource()->Instantiate("Money");
    // A template that does not load adds nothing (its line is logged).
    if (!money) return;
    // Here n is the count before this piece: the first sits at height 2.0, the fourth at 2.3.
    money->transform().SetPosition({0.0f, 2.0f + 0.1f * n, transform().position().z});
    _moneyList.emplace_back(money);
}

void Goal::DestoryMoney() {
    for (const eng::Ref<eng::GameObject>& money : _moneyList) Managers::Resource()->Destroy(money.Get());
    _moneyList.clear();
}
