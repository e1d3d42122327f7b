/*
 * Positions the camera with coroutines that take one step per frame and turns it with tweens.
 * ActiceFollowCamera starts FindTarget, which picks its target again each frame until BulletList
 * is empty, then either ends the stage or hands over to Running. Running never finishes by itself:
 * EndCamera and ResetCamera stop it by its routine name, so that string must match the one it was
 * started under. Both loops move through MoveToward and so share followSpeed.
 */
#include "gameplay/CameraManager.h"

#include <cmath>

#include "engine/tween/Tween.h"
#include "framework/Managers.h"
#include "framework/SoundManager.h"
#include "framework/Util.h"
#include "gameplay/Bullet.h"
#include "gameplay/GameManager.h"

void CameraManager::Init() {
    if (followSpeed == 0) followSpeed = 10;
}

void CameraManager::Start() {
    _player = Managers::Game()->Player;
}

glm::vec3 CameraManager::Follow(glm::vec3 from, glm::vec3 to, float dt, float speed) {
    // At speed 10 a frame of 0.02 s gives 0.2, a fifth of the remaining gap; a frame of 0.1 s or
    // longer lands on the target instead of overshooting it.
    const float f = dt * speed;
    if (!(f > 0)) return from;  // negative, or not a number
    if (f >= 1) return to;
    return from + (to - from) * f;
}

void CameraManager::MoveToward(glm::vec3 point) {
    transform().SetPosition(Follow(transform().position(), point, eng::Time::deltaTime(), followSpeed));
}

void CameraManager::ActiceFollowCamera() {
    StartRoutine("FindTarget", FindTarget());
    eng::Tweens::RotateTo(transform(), {70, 0, 0}, 2).SetEase(eng::Ease::OutQuint);
}

eng::Routine CameraManager::FindTarget() {
    GameManager* game = Managers::Game();
    auto& bullets = game->BulletList;
    if (!bullets.empty() && bullets.front()) _target = &bullets.front()->gameObject();
    while (!bullets.empty()) {
        // The front bullet: the largest z, the later one in the list among equals.
        float kept = 0;
        bool first = true;
        for (const eng::Ref<Bullet>& b : bullets) {
            if (!b) continue;
            const float z = b->transform().position().z;
            // The first flag lets any z start the comparison, so bullets at a negative z are
            // followed too.
            if (first || z >= kept) {
                _target = &b->gameObject();
                kept = z;
                first = false;
            }
        }
        if (_target) {
            const glm::vec3 t = _target->transform().position();
            // Only z follows the bullet: one at z 30 puts the goal at (0, 14, 28).
            MoveToward({0, 14, t.z - 2});
        }
        co_await eng::NextFrame{};
    }
    // The shot is over.
    if (game->GunHeadList.empty()) {
        game->EndGame();
        co_return;
    }
    game->ChangeRunningGame();
    co_await Util::WaitGet(0.5f);
    // A run that has already ended (or a stage readied meanwhile) gets no running view.
    if (game->IsGunHeadRun && !game->IsEnd) StartRoutine("Running", Running());
}

eng::Routine CameraManager::Running() {
    // The follow view's turn may still be under way after a short shot: it must not fight this one.
    eng::Tweens::KillTweensOf(transform());
    eng::Tweens::RotateTo(transform(), {25, -5, 0}, 0.5f).SetEase(eng::Ease::OutQuint);
    if (!_player) _player = Managers::Game()->Player;
    while (true) {
        if (_player) {
            const glm::vec3 p = _player->transform().position();
            // With 20 money pieces _Zoom is 2, so the goal lies at height 9.7 and 12 behind the
            // runner.
            MoveToward({p.x + 1.5f, 7.7f + _Zoom, p.z - 10 - _Zoom});
        }
        co_await eng::NextFrame{};
    }
}

void CameraManager::EndCamera() {
    Managers::Sound()->Play("End", Define::Sound::Effect, 1.0f);
    Managers::Sound()->Play("End1", Define::Sound::Effect, 1.0f);
    StopRoutine("Running");
}

void CameraManager::ZoomOut(int moneyCount) {
    _Zoom = static_cast<float>(moneyCount) * 0.1f;
}

void CameraManager::ResetCamera() {
    _Zoom = 0;
    // The routine and the tweens must end before the pose is set, or their next step would move
    // the camera away from it.
    StopRoutine("Running");
    eng::Tweens::KillTweensOf(transform());
    transform().SetPosition({0, 13, 1.5f});
    transform().SetEulerAngles({90, 0, 0});
}

void CameraManager::RunningCamera() {
    StartRoutine("Running", Running());
}

void CameraManager::EditCamera() {
    eng::Tweens::KillTweensOf(transform());
    eng::Tweens::MoveTo(transform(), {0, 13, 0}, 1);
}
