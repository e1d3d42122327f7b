#include "engine/physics/Rigidbody.h"

namespace eng {

// Out of line so the class has one home for its vtable.
Rigidbody::~Rigidbody() = default;

}  // namespace eng
