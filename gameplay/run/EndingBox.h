#pragma once
#include "engine/core/Ref.h"
#include "engine/render/Text3D.h"
#include "engine/world/Component.h"

// An end box of the ending (tagged "EndBox"): gun-head bullets take LV hit points off it each and are
// released; it breaks at 0 or below. The runner touching it ends the stage (Player's rule).
class EndingBox : public eng::Component {
public:
    // Shows HP.
    void OnEnable() override;
    // A "Bullet" with an RBullet: a hit effect, HP -= its LV, a pulse, the bullet released, and the
    // box released with its break effect once HP is 0 or below. A "Bullet" without one is ignored.
    void OnTriggerEnter(eng::Collider& other) override;
    // Writes HP into the text.
    void SetHP();

    int HP = 0;
    eng::Ref<eng::Text3D> _hpText;
};
