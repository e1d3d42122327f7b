#include "gameplay/CameraManager.h"

#include "engine/tween/Tween.h"
#include "engine/world/GameObject.h"

void CameraManager::ResetCamera() {
    _Zoom = 0;
    StopRoutine("Running");
    eng::Tweens::KillTweensOf(transform());
    transform().SetPosition({0.0f, 13.0f, 1.5f});
    transform().SetEulerAngles({90.0f, 0.0f, 0.0f});
}
