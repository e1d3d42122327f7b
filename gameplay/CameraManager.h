#pragma once
#include "engine/world/Component.h"

// The camera controller on "Main Camera".
class CameraManager : public eng::Component {
public:
    // How fast the camera follows its target; the hub makes 0 into 10.
    float followSpeed = 0;
};
