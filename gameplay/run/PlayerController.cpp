#include "gameplay/run/PlayerController.h"

#include <algorithm>

#include "engine/input/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/world/Engine.h"
#include "framework/Managers.h"
#include "framework/Util.h"
#include "gameplay/GameManager.h"

namespace {
constexpr float kSideLimit = 2.5f;
constexpr float kForwardSpeed = 7.0f;
constexpr float kSideRate = 10.0f;
}  // namespace

float PlayerController::PointerFraction() {
    const glm::vec2 pointer = eng::Input::mousePosition();
    if (const eng::Camera* camera = eng::Camera::main())
        return camera->ScreenToViewportPoint(glm::vec3(pointer, 0)).x;
    return pointer.x / static_cast<float>(eng::Screen::width());
}

void PlayerController::Start() {
    _player = Managers::Game()->Player;
    _posX = PointerFraction();
    if (FollowSpeed == 0) FollowSpeed = 7;
    if (sensitive == 0) sensitive = 15;
}

void PlayerController::OnEnable() {
    if (eng::GameObject* player = Managers::Game()->Player.Get()) _lastPos = player->transform().position();
    isInput = false;
}

void PlayerController::OnDisable() {
    StopRoutine(kShotRoutine);
}

// Three cases, in this order: the press began this frame; the pointer is held; it was released this
// frame. A press and a release in one frame run the press and then the release, so a tap never leaves
// the volleys firing.
void PlayerController::Update() {
    const bool held = eng::Input::GetMouseButton(0);
    const bool released = eng::Input::GetMouseButtonUp(0) && !held;
    if (eng::Input::GetMouseButtonDown(0)) {
        Press();
        if (released) Release();
    } else if (held) {
        Hold();
    } else if (released) {
        Release();
    }
}

void PlayerController::Press() {
    isInput = true;
    if (eng::GameObject* player = _player.Get()) player->transform().SetPosition(_lastPos);
    // One volley routine at a time.
    StopRoutine(kShotRoutine);
    StartRoutine(kShotRoutine, IGunHeadShot());
}

void PlayerController::Hold() {
    // A finger already down when the control was enabled steers nothing until it is pressed again.
    if (!isInput) return;
    eng::GameObject* player = _player.Get();
    if (!player) return;
    const float dt = eng::Time::deltaTime();
    const float vx = PointerFraction();
    _posX = _posX + dt * FollowSpeed * (vx - _posX - 0.5f);

    eng::Transform& t = player->transform();
    const glm::vec3 p = t.position();
    const float tx = std::clamp(sensitive * _posX, -kSideLimit, kSideLimit);
    const glm::vec3 q(tx, 0, p.z);
    const float f = std::clamp(kSideRate * dt, 0.0f, 1.0f);
    t.SetPosition(p + (q - p) * f);
    t.Translate(t.forward() * (kForwardSpeed * dt));
}

void PlayerController::Release() {
    isInput = false;
    StopRoutine(kShotRoutine);
    if (eng::GameObject* player = _player.Get()) _lastPos = player->transform().position();
}

eng::Routine PlayerController::IGunHeadShot() {
    for (;;) {
        // The interval is read as each wait begins, so a gate's change counts from the next wait.
        co_await Util::WaitGet(Managers::Game()->FireRateInterval);
        Managers::Game()->GunheadShot();
    }
}
