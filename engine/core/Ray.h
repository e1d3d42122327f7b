#pragma once
#include <glm/glm.hpp>

namespace eng {

// A half-line in world space. Queries normalise `direction`; a zero direction hits nothing.
struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f};

    // The point `distance` along the (normalised) direction.
    glm::vec3 GetPoint(float distance) const {
        float len = glm::length(direction);
        return len > 0.0f ? origin + direction * (distance / len) : origin;
    }
};

}  // namespace eng
