/*
 * Computes the swing from scene time alone and overwrites the rotation, so no error builds up
 * between frames.
 */
#include "sdk/promo/Rotate.h"

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/world/Engine.h"
#include "engine/world/Transform.h"

namespace Vellumark {

void Rotate::Update() {
    const float t = eng::Time::timeSinceLevelLoad();
    const float degrees = 60.0f * std::sin(t);
    transform().SetRotation(glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)));
}

}  // namespace Vellumark
