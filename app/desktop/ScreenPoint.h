#pragma once
#include <glm/glm.hpp>

namespace desktop {

// The engine's screen position (drawable pixels, origin bottom-left, y up) of the centre of the window
// pixel at (x, y) as SDL reports mouse positions (window coordinates, origin top-left, y down). The
// drawable may be larger than the window on high-density screens; sizes below 1 count as 1.
glm::vec2 WindowToScreen(int x, int y, int windowWidth, int windowHeight, int drawableWidth,
                         int drawableHeight);

}  // namespace desktop
