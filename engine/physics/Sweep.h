#pragma once
#include <glm/glm.hpp>

#include "engine/physics/Collider.h"

namespace eng {

// Whether two shapes met at any moment while each moved in a straight line, without turning, from its
// place less its motion to its place now (`a` and `b` are the end placements, `motionA` and `motionB`
// what each moved). Box-box is exact (separating axes over the time the two overlap on each), and so is
// any pair with a sphere (a moving sphere sweeps a capsule). Capsule-box and capsule-capsule are tested
// at steps no longer than half the thinner shape's radius, at most kMaxSweepSteps of them.
// When they met, `*when` (if given) is the first moment of contact, from 0 (the start of the motion)
// to 1 (the end placement).
bool SweptOverlap(const WorldShape& a, glm::vec3 motionA, const WorldShape& b, glm::vec3 motionB,
                  float* when = nullptr);

// Steps of the stepped sweep at most (a faster pair is tested at longer steps).
inline constexpr int kMaxSweepSteps = 256;

// The smallest full size of a shape across itself (a box's thinnest side, a sphere's or capsule's
// diameter): a collider that moves further than half of it between two passes needs a swept test.
float Thickness(const WorldShape& s);

}  // namespace eng
