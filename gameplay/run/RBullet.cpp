/*
 * Resets a bullet on enable and then moves it forward each frame.
 */
#include "gameplay/run/RBullet.h"

#include "engine/world/Engine.h"
#include "framework/Managers.h"
#include "gameplay/GameManager.h"

void RBullet::OnEnable() {
    transform().SetRotation(glm::quat(1, 0, 0, 0));
    const GameManager* game = Managers::Game();
    // Written in both cases, since a pooled bullet may still have scale 2 from an earlier shot.
    const float scale = game && game->IsSize ? 2.0f : 1.0f;
    transform().SetLocalScale(glm::vec3(scale));
}

void RBullet::Update() {
    eng::Transform& t = transform();
    t.Translate(t.forward() * (Speed * eng::Time::deltaTime()));
}
