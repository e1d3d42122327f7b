#include "gameplay/RVGiftBox.h"

#include "engine/world/Engine.h"
#include "engine/world/GameObject.h"
#include "framework/Managers.h"
#include "framework/ResourceManager.h"
#include "framework/SoundManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/Tile.h"
#include "sdk/ads/AdsManager.h"

void RVGiftBox::OnEnable() {
    StartRoutine("Timer", Timer());
}

eng::Routine RVGiftBox::Timer() {
    float fill = 1.0f;
    if (eng::Image* ring = _countImg.Get()) ring->SetFillAmount(fill);
    while (fill > 0.0f) {
        fill -= kDrainPerSecond * eng::Time::deltaTime();
        if (eng::Image* ring = _countImg.Get()) ring->SetFillAmount(fill);
        co_await eng::NextFrame{};
    }
    DestoryBox();
}

void RVGiftBox::OnPointerDown(eng::PointerEventData&) {}

void RVGiftBox::OnPointerUp(eng::PointerEventData&) {
    GameManager* game = Managers::Game();
    if (!game || game->IsShot) return;
    StopRoutine("Timer");
    Vellumark::AdsManager::ShowRewarded(RewardCallback());
}

std::function<void()> RVGiftBox::RewardCallback() {
    return [self = eng::Ref<RVGiftBox>(this)] {
        if (RVGiftBox* box = self.Get()) box->Reward();
    };
}

void RVGiftBox::Reward() {
    GameManager* game = Managers::Game();
    // Removed already (its countdown ran out, or an earlier reward): nothing to give.
    if (!game || !CurTile || IsDestroyRequested()) return;
    InstantiateBullet(game->CurBulletMaxLv - 1);
    game->SendRVEvent("RVGiftBox");
    DestoryBox();
}

void RVGiftBox::InstantiateBullet(int lv) {
    Tile* tile = CurTile.Get();
    GameManager* game = Managers::Game();
    if (!tile || !game) return;
    if (game->IsShot) {
        // During a shot the bullet is only recorded: a bullet made now would join the flying ones' list,
        // which the camera waits to see empty. The next stage's reset makes it.
        tile->isBullet = true;
        tile->BulletLv = lv;
        game->SaveBoard();
    } else {
        game->AddBullet(tile, lv);
    }
    Managers::Resource()->Instantiate("OpenParticle", transform().position(), 1.0f);
    Managers::Sound()->Play("Open", Define::Sound::Effect, 1.0f);
}

void RVGiftBox::DestoryBox() {
    if (IsDestroyRequested()) return;
    if (Tile* tile = CurTile.Get()) tile->isGiftBox = false;
    CurTile.Reset();
    Managers::Resource()->Destroy(&gameObject());
}
