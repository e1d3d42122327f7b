#pragma once
#include "engine/world/Component.h"

namespace Vellumark {

// Swings its object to and fro about the vertical axis: every frame its world rotation becomes
// 60 * sin(t) degrees about +Y, t being the seconds since the current scene loaded.
class Rotate final : public eng::Component {
public:
    void Update() override;
};

}  // namespace Vellumark
