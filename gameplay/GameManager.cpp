#include "gameplay/GameManager.h"

#include "framework/DataManager.h"
#include "framework/Managers.h"

void GameManager::Init() {}

void GameManager::Haptic(eng::HapticPreset type) {
    if (Managers::Data()->UseHaptic()) eng::Haptics::Play(type);
}

void GameManager::GetMoney(int money) {
    Money += money;
}

void GameManager::EndGame() {
    if (IsEnd) return;
    IsEnd = true;
    FireRateInterval = 0.5f;
}
