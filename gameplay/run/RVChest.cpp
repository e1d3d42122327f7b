/*
 * Applies Chest's static open and close to its own fields, with pay always false.
 */
#include "gameplay/run/RVChest.h"

#include "engine/physics/Collider.h"
#include "gameplay/run/Chest.h"

void RVChest::OnEnable() {
    Chest::Close(*this, isOpen, head.Get(), _moneyParticle, "MoneyParticle");
}

void RVChest::OnTriggerEnter(eng::Collider& other) {
    if (!other.gameObject().CompareTag("Bullet") || isOpen) return;
    Chest::Open(isOpen, head.Get(), _moneyParticle.Get(), false);
}
