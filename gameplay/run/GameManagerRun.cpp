// The run's operations of GameManager: the volleys and the fire-rate gates.
#include <algorithm>

#include "gameplay/GameManager.h"
#include "gameplay/Gun.h"

void GameManager::GunheadShot() {
    // By index, the count read again before each gun: a volley never invalidates the walk.
    for (size_t i = 0; i < GunHeadList.size(); ++i)
        if (Gun* gun = GunHeadList[i].Get()) gun->Shot();
}

void GameManager::SetFireRateInaterval(int rate) {
    FireRateInterval = std::min(std::max(FireRateInterval + static_cast<float>(rate) * -0.002f, 0.05f), 0.5f);
}
