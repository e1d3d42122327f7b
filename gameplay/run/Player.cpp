/*
 * Sorts what the runner touches by tag and hands the outcome to GameManager as mode flags, money
 * or the end of the stage.
 */
#include "gameplay/run/Player.h"

#include "engine/physics/Collider.h"
#include "framework/Managers.h"
#include "framework/ResourceManager.h"
#include "gameplay/GameManager.h"

void Player::OnTriggerEnter(eng::Collider& other) {
    GameManager* game = Managers::Game();
    eng::GameObject& go = other.gameObject();
    if (go.CompareTag("EndBox")) game->EndGame();
    if (go.CompareTag("Triple")) {
        game->IsTriple = true;
        Managers::Resource()->Destroy(&go);
    }
    if (go.CompareTag("Panta")) {
        game->IsPanta = true;
        Managers::Resource()->Destroy(&go);
    }
    if (go.CompareTag("Size")) {
        game->IsSize = true;
        Managers::Resource()->Destroy(&go);
    }
    if (go.CompareTag("Money")) {
        // The burst takes its position from the pickup, so it is made before the pickup is
        // released.
        Managers::Resource()->Instantiate("MoneyParticle", go.transform().position(), 2.0f);
        Managers::Resource()->Destroy(&go);
        // With a highest level of 3, this adds 5 x 3 + 20 = 35.
        game->RewardMoney += PickupMoney(game->CurBulletMaxLv);
    }
}
