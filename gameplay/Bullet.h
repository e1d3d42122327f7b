#pragma once
#include "engine/core/Ref.h"
#include "engine/render/Text3D.h"
#include "engine/ui/EventSystem.h"
#include "engine/world/Component.h"

class Tile;

// A bullet (templates "Bullet1" .. "Bullet34", one per level). On the board it is pressed, dragged
// and dropped; the press is refused while a shot is under way.
class Bullet : public eng::Component,
               public eng::IPointerDownHandler,
               public eng::IDragHandler,
               public eng::IPointerUpHandler {
public:
    // Highest bullet level; two bullets of this level do not merge.
    static constexpr int kMaxLv = 34;

    // Strength of a bullet of level `lv`: min(lv * lv - lv + 5, 600), computed without overflow.
    static int HpOf(int lv);

    // Each time the bullet is enabled: not held, the label shows LV, a speed of 0 becomes 10, and Hp
    // follows LV (the LV the template carries, since placement sets LV after this).
    void OnEnable() override;

    // A press keeps the bullet's distance to the main camera and shows the merge partners and the trash.
    void OnPointerDown(eng::PointerEventData& data) override;
    // While held, the bullet follows the pointer at height 1.
    void OnDrag(eng::PointerEventData& data) override;
    // The release runs the drop rules, then hides the markers and the trash.
    void OnPointerUp(eng::PointerEventData& data) override;

    // Sets Hp from LV; nothing calls it.
    void SetHpAndDamage() { Hp = HpOf(LV); }

    // Distance to the main camera taken at the press; the depth at which a drag places the bullet.
    float _distance = 0;
    // Flight speed in units per second; 10 when the template leaves it 0.
    float _speed = 0;
    // The level label.
    eng::Ref<eng::Text3D> _lvText;
    // Strength.
    int Hp = 0;
    // A touch that began on this bullet is held.
    bool _isDown = false;
    // The tile the bullet stands on.
    eng::Ref<Tile> CurTile;
    // The level, 1..34.
    int LV = 1;
};
