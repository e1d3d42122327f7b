#pragma once
#include "engine/world/Component.h"

// A bullet mover at a fixed step: each frame it moves Speed x the physics step length (0.02 s)
// along its own forward axis, whatever the frame's time. Nothing makes it; it is there for data.
class RunningBullet : public eng::Component {
public:
    void Update() override;

    // The physics step length a move counts.
    static constexpr float kFixedDeltaTime = 0.02f;

    float Speed = 0;
};
