#pragma once
#include "engine/world/Component.h"

// The camera controller on "Main Camera": the board view while the player builds.
class CameraManager : public eng::Component {
public:
    // How fast the camera follows its target; the hub makes 0 into 10.
    float followSpeed = 0;
    // Extra height and distance of the running view; 0 after a reset.
    float _Zoom = 0;
    // The running view's zoom for a stack of `moneyCount` money pieces on the goal: 0.1 each.
    void ZoomOut(int moneyCount) { _Zoom = static_cast<float>(moneyCount) * 0.1f; }

    // The board view: no zoom, the running view stopped, the camera's tweens killed, and the camera at
    // (0, 13, 1.5) looking straight down.
    void ResetCamera();
};
