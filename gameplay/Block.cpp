/*
 * Keeps the strength and its label in step through SetHP, which OnEnable also uses to refill the
 * block.
 */
#include "gameplay/Block.h"

#include <string>

#include "engine/world/GameObject.h"

void Block::OnEnable() {
    SetHP(_maxHP);
}

const std::string& Block::ParticleName() {
    if (_particleName.empty()) _particleName = gameObject().Name() + "Particle";
    return _particleName;
}

void Block::SetHP(int hp) {
    HP = hp;
    if (_hpText) _hpText->text = std::to_string(HP);
}
