/*
 * Runs a two-state chest through static helpers that work on the caller's own fields, so RVChest
 * can use the same code without a common base class. Enabling closes the chest; the first Bullet
 * trigger opens it, and isOpen turns later triggers away until the next enable.
 */
#include "gameplay/run/Chest.h"

#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"
#include "framework/Managers.h"
#include "framework/ResourceManager.h"
#include "gameplay/GameManager.h"

void Chest::Close(eng::Component& chest, bool& isOpen, eng::GameObject* head,
                  eng::Ref<eng::GameObject>& burst, const char* burstName) {
    if (head) head->transform().SetEulerAngles({0, 0, 0});
    // Made once: a chest enabled again keeps the burst it has.
    if (!burst) {
        burst = Managers::Resource()->Instantiate(burstName, &chest.transform());
        if (eng::GameObject* made = burst.Get()) made->transform().SetPosition(chest.transform().position());
    }
    // Runs for a burst just made and for one kept from before, so Open can show either by
    // activating it.
    if (eng::GameObject* made = burst.Get()) made->SetActive(false);
    isOpen = false;
}

void Chest::Open(bool& isOpen, eng::GameObject* head, eng::GameObject* burst, bool pay) {
    if (pay) Managers::Game()->GetMoney(100);
    isOpen = true;
    if (burst) burst->SetActive(true);
    if (head) eng::Tweens::RotateTo(head->transform(), {90, 0, 0}, 0.5f);
}

void Chest::OnEnable() {
    Close(*this, isOpen, head.Get(), _moneyParticle, isSP ? "MoneyParticleSP" : "MoneyParticle");
}

void Chest::OnTriggerEnter(eng::Collider& other) {
    if (!other.gameObject().CompareTag("Bullet") || isOpen) return;
    Open(isOpen, head.Get(), _moneyParticle.Get(), isSP);
}
