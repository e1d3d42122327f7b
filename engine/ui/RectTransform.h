#pragma once
#include <array>

#include <glm/glm.hpp>

#include "engine/world/Component.h"

namespace eng {

class Canvas;

// An axis-aligned rectangle: its lower-left corner and its size.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    glm::vec2 min() const { return {x, y}; }
    glm::vec2 max() const { return {x + width, y + height}; }
    glm::vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    glm::vec2 size() const { return {width, height}; }
    // Whether `p` lies inside or on the edge.
    bool Contains(glm::vec2 p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

// The placement of a UI element inside its parent's rect, kept beside the object's Transform.
//
// The rect's size is the parent's size times (anchorMax - anchorMin) plus sizeDelta; its pivot sits at
// the anchor reference point (the anchors' box, interpolated by the pivot) plus anchoredPosition. The
// Transform mirrors that placement: its local x and y are the pivot's position relative to the parent's
// pivot (z, rotation and scale stay the Transform's own), so world positions of elements on a
// screen-space canvas are screen pixels. Layout is pushed into the Transform by the setters below, when
// the component is enabled, and by every layout pass (GetScreenRect, event delivery,
// Canvas::ForceUpdateCanvases); a field written directly takes effect at the next pass. When code has
// moved the Transform itself since the last pass, the pass adopts that position (anchoredPosition is
// recomputed from it) instead of overwriting it, so tweens on the Transform keep working. A rect
// transform without a parent rect (a world-space canvas) takes its Transform's position at its first
// pass; later passes follow the rules above.
// Its enabled flag means nothing to layout (it is a component with callbacks only so that enabling
// pushes its layout).
class RectTransform final : public Component {
public:
    glm::vec2 anchorMin{0.5f, 0.5f};      // lower-left anchor, fractions of the parent's rect
    glm::vec2 anchorMax{0.5f, 0.5f};      // upper-right anchor
    glm::vec2 pivot{0.5f, 0.5f};          // the point of the own rect that is placed, fractions of its size
    glm::vec2 anchoredPosition{0.0f};     // pivot offset from the anchor reference point, parent units
    glm::vec2 sizeDelta{100.0f, 100.0f};  // size beyond the anchors' box

    // Setters that change the field and push the layout of this element and its subtree at once.
    void SetAnchoredPosition(glm::vec2 p);
    void SetSizeDelta(glm::vec2 s);
    void SetAnchors(glm::vec2 min, glm::vec2 max);
    void SetPivot(glm::vec2 p);

    // The own rect in local units, relative to the pivot (x, y = -pivot * size).
    Rect rect() const;
    // The size of the own rect in local units.
    glm::vec2 size() const;

    // The element's rect on screen in pixels (origin bottom-left): the bounds of its four corners after
    // the layout of its parents down to it has been pushed. For a screen-space canvas that honours the
    // canvas scaler's scale factor through the root canvas's scale; for a world-space canvas the corners
    // are projected through the main camera (the world x/y bounds without one).
    Rect GetScreenRect();
    // The four corners in world space after a layout pass: lower-left, upper-left, upper-right, lower-right.
    std::array<glm::vec3, 4> GetWorldCorners();

    // Pushes the layout of every rect transform from the top of the hierarchy down to this one.
    void ApplyLayout();
    // Pushes the layout of this element and every rect transform below it (parents first).
    void ApplyLayoutDown();

    // The nearest enabled Canvas on this object or an ancestor, or null.
    Canvas* canvas() const;

    // Pushes this element's layout (its parents' first).
    void OnEnable() override { ApplyLayout(); }

private:
    friend class Canvas;
    // Writes this element's placement into its Transform (its parent's layout already pushed).
    void ApplySelf();
    // The anchor reference point relative to the parent's pivot, in parent units.
    glm::vec2 AnchorReference() const;
    // Marks the Transform's current position as written by layout.
    void MarkWritten();

    glm::vec2 written_{0.0f};
    bool hasWritten_ = false;
};

}  // namespace eng
