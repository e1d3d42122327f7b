#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/UIGraphics.h"

namespace desktop {

// The part of a unit square ([0,1] x [0,1], y up) that a Filled image shows for `amount` (0..1,
// clamped), as a list of triangles (three points each) written to `out` (cleared first; its capacity
// is reused, so a caller that keeps it allocates nothing per frame). Horizontal and Vertical cut the
// square from the origin side; the radial methods sweep a sector about the origin corner (Radial90),
// the origin edge's middle (Radial180) or the centre (Radial360), clockwise or not as asked. An
// origin outside the method's range counts as its first.
void FillTriangles(eng::FillMethod method, int origin, bool clockwise, float amount,
                   std::vector<glm::vec2>& out);

}  // namespace desktop
