#pragma once
#include "engine/world/Component.h"

// The camera controller on "Main Camera".
class CameraManager : public eng::Component {
public:
    // How fast the camera follows its target; the hub makes 0 into 10.
    float followSpeed = 0;

    // The running view's extra height and distance: 0.1 per money piece on the goal's stack.
    void ZoomOut(int moneyCount) { _Zoom = static_cast<float>(moneyCount) * 0.1f; }
    float _Zoom = 0;
};
