#pragma once
#include <memory>
#include <string>

#include "engine/assets/Font.h"
#include "engine/core/Color.h"
#include "engine/render/ColorTarget.h"
#include "engine/world/Component.h"

namespace eng {

// Text shown on a scene object in the 3D world (level labels on bullets and blocks). Headless it is
// data only; the desktop player draws it at the object's placement.
class Text3D final : public Component, public ColorTarget {
public:
    std::string text;
    std::shared_ptr<Font> font;  // null: the player's default font
    float fontSize = 36.0f;      // in points at scale 1
    Color color = colors::white;
    Color targetColor() const override { return color; }
    void SetTargetColor(const Color& c) override { color = c; }
    TextAnchor alignment = TextAnchor::MiddleCenter;
};

}  // namespace eng
