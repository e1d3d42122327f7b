#pragma once
#include "engine/world/Component.h"

namespace eng {

// A marker the game sets on moving objects. There are no dynamics: nothing reads these flags to move
// anything, and trigger contacts do not depend on a rigidbody being present.
class Rigidbody final : public Component {
public:
    ~Rigidbody() override;

    bool isKinematic = false;  // moved by the game rather than simulated
    bool useGravity = true;    // kept for data; nothing applies gravity
};

}  // namespace eng
