#pragma once
#include "engine/core/Color.h"

namespace eng {

// A component with one drawing colour (with alpha) that animation may drive: UI graphics, sprite
// renderers and 3D texts. The animator finds the first one on an animated object.
class ColorTarget {
public:
    virtual ~ColorTarget() = default;
    // The authored colour (not a button's transition tint).
    virtual Color targetColor() const = 0;
    virtual void SetTargetColor(const Color& color) = 0;
};

}  // namespace eng
