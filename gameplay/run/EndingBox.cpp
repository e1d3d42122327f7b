/*
 * Turns bullet hits into lost hit points and shows what is left. A trigger must pass the tag test
 * and then the RBullet test before it counts.
 */
#include "gameplay/run/EndingBox.h"

#include <string>

#include "engine/physics/Collider.h"
#include "engine/tween/Tween.h"
#include "framework/Managers.h"
#include "framework/ResourceManager.h"
#include "gameplay/run/RBullet.h"

void EndingBox::OnEnable() {
    SetHP();
}

void EndingBox::SetHP() {
    if (eng::Text3D* text = _hpText.Get()) text->text = std::to_string(HP);
}

void EndingBox::OnTriggerEnter(eng::Collider& other) {
    eng::GameObject& go = other.gameObject();
    if (!go.CompareTag("Bullet")) return;
    // Only gun-head bullets deal damage; anything else tagged so is left alone.
    const RBullet* bullet = go.GetComponent<RBullet>();
    if (!bullet) return;
    ResourceManager& resource = *Managers::Resource();
    resource.Instantiate("HitParticle", go.transform().position(), 0.1f);
    HP -= bullet->LV;
    SetHP();

    eng::Transform& t = transform();
    // A hit can land while the last pulse still runs. Dropping that tween and resetting the scale
    // to 1 keeps the box from growing hit by hit.
    eng::Tweens::KillTweensOf(t);
    t.SetLocalScale(glm::vec3(1.0f));
    eng::Tweens::ScaleTo(t, 1.1f, 0.2f).SetLoops(2, eng::LoopType::Yoyo).SetEase(eng::Ease::OutCubic);

    resource.Destroy(&go);
    // HP can jump past zero: 3 points hit by LV 5 leave -2.
    if (HP <= 0) {
        resource.Destroy(&gameObject());
        resource.Instantiate("EndBoxParticle", t.position(), 0.5f);
    }
}
