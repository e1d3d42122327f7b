#pragma once
#include <string>

#include "engine/core/Ref.h"
#include "engine/world/Component.h"
#include "engine/world/Transform.h"

// A gun of the field ("Gun" followed by the gun level). Once a board bullet captures it, it rides on
// the runner and fires a volley at each interval of the run.
class Gun : public eng::Component {
public:
    // One volley: five bullets at yaw -10, -5, 0, 5, 10 degrees in the five-way mode, else three at
    // -15, 0, 15 in the triple mode, else one straight ahead. Each is made from BulletName with a
    // lifetime of 2 seconds at the muzzle; a template that does not load gives no bullet for that
    // direction and the rest still fire.
    void Shot();

    // Authored; nothing reads it.
    float Dmg = 0;
    // Template of the bullets this gun fires ("RBullet" followed by a level), set at capture.
    std::string BulletName;
    // The muzzle point (the gun's own position when it is not set).
    eng::Ref<eng::Transform> ShotPos;

private:
    // One bullet; with `turn`, its world rotation becomes yaw degrees about the vertical axis.
    void Fire(float yaw, bool turn);
};
