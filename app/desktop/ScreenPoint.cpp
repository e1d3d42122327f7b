/*
 * Scales window coordinates to drawable pixels and flips the y axis.
 */
#include "app/desktop/ScreenPoint.h"

#include <algorithm>

namespace desktop {

glm::vec2 WindowToScreen(int x, int y, int windowWidth, int windowHeight, int drawableWidth,
                         int drawableHeight) {
    const float ww = static_cast<float>(std::max(windowWidth, 1)),
                wh = static_cast<float>(std::max(windowHeight, 1));
    const float dw = static_cast<float>(std::max(drawableWidth, 1)),
                dh = static_cast<float>(std::max(drawableHeight, 1));
    // In an 800x600 window with a 1600x1200 drawable, (0, 0) gives (1, 1199): half a window pixel
    // is one drawable pixel.
    return {(static_cast<float>(x) + 0.5f) * dw / ww, dh - (static_cast<float>(y) + 0.5f) * dh / wh};
}

}  // namespace desktop
