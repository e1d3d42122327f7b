/*
 * Fires one volley by making a bullet from the BulletName template for each yaw angle and placing
 * it at the muzzle.
 */
#include "gameplay/Gun.h"

#include "framework/Managers.h"
#include "framework/ResourceManager.h"
#include "gameplay/GameManager.h"

namespace {
constexpr float kBulletLifetime = 2.0f;
constexpr float kPantaYaws[] = {-10, -5, 0, 5, 10};
constexpr float kTripleYaws[] = {-15, 0, 15};
}  // namespace

void Gun::Shot() {
    const GameManager* game = Managers::Game();
    // The five-way mode wins when both flags are set; with no GameManager, one straight bullet is
    // fired.
    if (game && game->IsPanta) {
        for (float yaw : kPantaYaws) Fire(yaw, true);
    } else if (game && game->IsTriple) {
        for (float yaw : kTripleYaws) Fire(yaw, true);
    } else {
        Fire(0, false);
    }
}

void Gun::Fire(float yaw, bool turn) {
    eng::GameObject* bullet = Managers::Resource()->Instantiate(BulletName, kBulletLifetime);
    if (!bullet) return;
    // A straight shot keeps the rotation Instantiate gave it.
    if (turn) bullet->transform().SetEulerAngles({0, yaw, 0});
    const eng::Transform* muzzle = ShotPos.Get();
    bullet->transform().SetPosition(muzzle ? muzzle->position() : transform().position());
}
