#include "gameplay/Block.h"

#include <string>

void Block::OnEnable() {
    SetHP(_maxHP);
}

void Block::SetHP(int hp) {
    HP = hp;
    if (_hpText) _hpText->text = std::to_string(HP);
}
