#pragma once
#include <string>

#include "engine/core/Ref.h"
#include "engine/world/Component.h"
#include "engine/world/Transform.h"

// A gun standing at the end of a field column (templates "Gun0" .. "Gun9", tag "Gun", with a box
// collider). A board bullet that reaches it hands it to the runner, which carries it through the run.
class Gun : public eng::Component {
public:
    // One volley of the run: five bullets at yaw -10, -5, 0, 5, 10 degrees in the five-way mode, else
    // three at -15, 0, 15 in the triple mode, else one straight ahead. Each is made from BulletName with
    // a lifetime of 2 seconds at the muzzle; a template that does not load gives no bullet for that
    // direction and the rest still fire.
    void Shot();

    // Not read by any rule.
    float Dmg = 0;
    // Template name of the bullets the gun fires in the run: "R" followed by the capturing bullet's
    // name, set at the capture.
    std::string BulletName;
    // The muzzle point (the gun's own position when it is not set).
    eng::Ref<eng::Transform> ShotPos;

private:
    // One bullet; with `turn`, its world rotation becomes yaw degrees about the vertical axis.
    void Fire(float yaw, bool turn);
};
