/*
 * Covers a bullet's strength and its handling on the board. A press records the camera distance
 * and sets _isDown, drags reuse that distance, and the release passes the final position and tile
 * to the game manager. A press refused during a shot leaves _isDown false, so the drag and release
 * that follow do nothing.
 */
#include "gameplay/Bullet.h"

#include <algorithm>

#include <glm/geometric.hpp>

#include "engine/render/Camera.h"
#include "engine/world/GameObject.h"
#include "framework/Managers.h"
#include "gameplay/GameManager.h"
#include "gameplay/Tile.h"

int Bullet::HpOf(int lv) {
    // Levels are 1..34; anything else is kept in a range where the product cannot overflow.
    const long long l = std::clamp(lv, -100000, 100000);
    // Level 24 gives 576 - 24 + 5 = 557; level 25 would give 605 and is the first to be capped at
    // 600.
    return static_cast<int>(std::min(l * l - l + 5, 600LL));
}

void Bullet::OnEnable() {
    _isDown = false;
    if (eng::Text3D* label = _lvText.Get()) {
        label->text = std::to_string(LV);
        label->gameObject().SetActive(true);
    }
    if (_speed == 0) _speed = 10;
    Hp = HpOf(LV);
}

void Bullet::OnPointerDown(eng::PointerEventData&) {
    GameManager* game = Managers::Game();
    if (!game || game->IsShot) return;
    const eng::Camera* camera = eng::Camera::main();
    _distance = camera ? glm::distance(transform().position(), camera->transform().position()) : 0.0f;
    game->BulletTouchDown(LV, this);
    _isDown = true;
}

void Bullet::OnDrag(eng::PointerEventData& data) {
    if (!_isDown) return;
    const eng::Camera* camera = eng::Camera::main();
    if (!camera) return;
    const glm::vec3 p = camera->ScreenToWorldPoint({data.position.x, data.position.y, _distance});
    // Only x and z follow the pointer; the height is replaced.
    transform().SetPosition({p.x, 1.0f, p.z});
}

void Bullet::OnPointerUp(eng::PointerEventData&) {
    if (!_isDown) return;
    if (GameManager* game = Managers::Game()) {
        game->PosChange(this, transform().position(), CurTile.Get(), LV);
        game->BulletTouchUp();
    }
    _isDown = false;
}
