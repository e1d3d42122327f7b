// A board bullet in flight: the launch, the flight and the contact rules with the field.
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "framework/Managers.h"
#include "framework/ResourceManager.h"
#include "framework/SoundManager.h"
#include "gameplay/Block.h"
#include "gameplay/Bullet.h"
#include "gameplay/GameManager.h"

// The label hidden here is shown again by OnEnable the next time the bullet is enabled.
void Bullet::Shot() {
    if (_lvText) _lvText->gameObject().SetActive(false);
    Managers::Resource()->Instantiate("ShotParticle", transform().position(), 1.0f);
    StartRoutine("IShot", IShot());
}

eng::Routine Bullet::IShot() {
    while (Hp > 0) {
        // Scaling by the frame time keeps the speed independent of the frame rate: at speed 10 and
        // 60 frames per second, a step is about 0.17 units.
        transform().Translate(transform().forward() * (_speed * eng::Time::deltaTime()));
        co_await eng::NextFrame{};
    }
}

void Bullet::OnTriggerEnter(eng::Collider& other) {
    GameManager* game = Managers::Game();
    eng::GameObject& go = other.gameObject();
    // Four independent tests in this order; an object carries one tag, so one applies.
    if (go.CompareTag("Block")) {
        if (Block* block = go.GetComponent<Block>()) {
            // Both strengths are copied before either side changes. Bullet 10 against block 4
            // leaves the bullet 6; 4 against 10 leaves the block 6; equal strengths remove both.
            const int h = Hp, b = block->HP;
            const std::string& particle = block->ParticleName();
            if (h > b) {
                Hp = h - b;
                DestoryBlock(&go, particle);
            } else if (h == b) {
                DestoryBullet();
                DestoryBlock(&go, particle);
            } else {
                block->SetHP(b - h);
                DestoryBullet();
            }
        }
        game->Haptic(eng::HapticPreset::LightImpact);
    }
    if (go.CompareTag("GiftBox")) {
        ++game->GiftBoxCount;
        DestoryGiftBox(&go, kGiftBoxParticle);
        game->Haptic(eng::HapticPreset::LightImpact);
    }
    // During a gun head run this contact neither captures the gun nor ends the bullet.
    if (go.CompareTag("Gun") && !game->IsGunHeadRun) {
        // The gun's box is switched off before the gun is handed over, so it stops taking contacts
        // from later bullets.
        if (auto* box = go.GetComponent<eng::BoxCollider>()) box->SetEnabled(false);
        game->Haptic(eng::HapticPreset::MediumImpact);
        // The bullet's object name goes along with the gun, so it is read before the bullet is
        // released.
        game->AddGunHead(&go, gameObject().Name());
        DestoryBullet();
    }
    if (go.CompareTag("Destory")) DestoryBullet();
}

void Bullet::DestoryBlock(eng::GameObject* block, const std::string& particleName) {
    GameManager* game = Managers::Game();
    // The reward is added to RewardMoney while the block is still held, since its level is read
    // from the component.
    if (auto* b = block->GetComponent<Block>()) game->RewardMoney += b->BlockLv;
    // The effect comes before the block's release: the position is read from the block, and
    // particleName may refer to a string stored inside it.
    Managers::Resource()->Instantiate(particleName, block->transform().position(), 2.0f);
    game->DestoryBlock(block);
}

void Bullet::DestoryGiftBox(eng::GameObject* giftbox, const std::string& particleName) {
    Managers::Sound()->Play("GetGiftBox", Define::Sound::Effect, 1.0f);
    Managers::Resource()->Instantiate(particleName, giftbox->transform().position(), 2.0f);
    Managers::Game()->DestoryBlock(giftbox);
}

void Bullet::DestoryBullet() {
    // The position is saved first because the effect is created last, after the bullet's object
    // has been given up.
    const glm::vec3 at = transform().position();
    Managers::Game()->DestoryBulletList(this);
    Managers::Resource()->Destroy(&gameObject());
    Managers::Resource()->Instantiate(kDestoryBulletParticle, at, 1.0f);
}
