#pragma once
#include <string>

#include "engine/core/Ref.h"
#include "engine/render/Text3D.h"
#include "engine/ui/EventSystem.h"
#include "engine/world/Component.h"
#include "engine/world/Routine.h"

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
    // The flight's pooled effects: a bullet's end and a gift box's break (a block's is its own).
    static inline const std::string kDestoryBulletParticle = "DestoryBulletParticle";
    static inline const std::string kGiftBoxParticle = "GiftBoxParticle";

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

    // --- the shot ------------------------------------------------------------------------------------
    // Launches the bullet: its label hidden, "ShotParticle" where it stands, the flight "IShot" started.
    void Shot();
    // The contact rules with the field, in this order, each on its own: "Block" (strengths compared,
    // the stronger side survives with the difference, a destroyed block pays its level), "GiftBox"
    // (counted, the bullet flies on), "Gun" (captured unless a run is under way; the bullet goes) and
    // "Destory" (the bullet goes).
    void OnTriggerEnter(eng::Collider& other) override;
    // Destroys a block of the field and pays its level, with the effect `particleName` (2 s).
    void DestoryBlock(eng::GameObject* block, const std::string& particleName);
    // Destroys a gift box of the field with the effect `particleName` (2 s); it pays nothing.
    void DestoryGiftBox(eng::GameObject* giftbox, const std::string& particleName);
    // Takes the bullet out of the board list and releases it, with "DestoryBulletParticle" (1 s).
    void DestoryBullet();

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

private:
    // The flight: along its own forward axis by _speed per second of game time, while Hp is above 0.
    eng::Routine IShot();
};
