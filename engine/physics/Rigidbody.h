#pragma once
#include <cstdint>

#include "engine/world/Component.h"

namespace eng {

// How physics follows a moving collider between two trigger passes.
enum class CollisionDetectionMode : uint8_t {
    Discrete,    // tested where it stands at each pass: a placement by code is a jump, not a path
    Continuous,  // a fast mover is also tested along the straight path it took since the last pass
};

// A marker the game sets on moving objects. There are no dynamics: nothing reads these flags to move
// anything, and trigger contacts do not depend on a rigidbody being present. The colliders on its
// object and below it follow its collisionDetectionMode.
class Rigidbody final : public Component {
public:
    ~Rigidbody() override;

    bool isKinematic = false;  // moved by the game rather than simulated
    bool useGravity = true;    // kept for data; nothing applies gravity
    CollisionDetectionMode collisionDetectionMode = CollisionDetectionMode::Discrete;
};

}  // namespace eng
