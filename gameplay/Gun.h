#pragma once
#include <string>

#include "engine/core/Ref.h"
#include "engine/world/Component.h"
#include "engine/world/Transform.h"

// A gun standing at the end of a field column (templates "Gun0" .. "Gun9", tag "Gun", with a box
// collider). A board bullet that reaches it hands it to the runner, which carries it through the run.
class Gun : public eng::Component {
public:
    // Not read by any rule.
    float Dmg = 0;
    // Template name of the bullets the gun fires in the run: "R" followed by the capturing bullet's
    // name, set at the capture.
    std::string BulletName;
    // The muzzle point.
    eng::Ref<eng::Transform> ShotPos;
};
