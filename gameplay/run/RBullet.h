#pragma once
#include "engine/world/Component.h"

// A gun-head bullet ("RBullet" followed by a level, tagged "Bullet", pooled). It flies straight along
// its own forward axis; what it meets (gates, chests, end boxes, the goal) decides its end, or its
// 2-second lifetime does.
class RBullet : public eng::Component {
public:
    // Rotation zero; scale 2 in the big-bullet mode, else 1.
    void OnEnable() override;
    // Speed x the frame's game time forward.
    void Update() override;

    // Damage dealt to an end box.
    int LV = 0;
    // Units per second.
    float Speed = 0;
};
