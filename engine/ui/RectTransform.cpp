/*
 * Computes the rects of UI elements from anchors, pivot and size, and writes the resulting
 * positions into their Transforms. ApplySelf places one element; ApplyLayout runs it from the
 * topmost rect down to this element, and ApplyLayoutDown from this element through its subtree.
 * written_ holds the position layout last wrote, which is how a pass notices that other code has
 * moved the Transform. The setters therefore run a pass before changing a field and another after
 * it.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/world/GameObject.h"

namespace eng {
namespace {

// Looks at the direct parent only. Under a plain object without a RectTransform the element has no
// parent rect, and its anchors then have no effect.
RectTransform* ParentRect(const Component& c) {
    Transform* p = c.transform().parent();
    return p ? p->gameObject().GetComponent<RectTransform>() : nullptr;
}

// Unlike ParentRect, this skips plain objects in between, so ApplyLayout still reaches the rects
// above them.
RectTransform* NearestAncestorRect(const Component& c) {
    for (Transform* p = c.transform().parent(); p; p = p->parent())
        if (auto* rt = p->gameObject().GetComponent<RectTransform>()) return rt;
    return nullptr;
}

// Passes through plain objects to the rects below them. At a rect it hands over to
// ApplyLayoutDown, which places that rect before its children.
void ApplyDown(Transform& t) {
    for (Transform* child : t.children()) {
        if (auto* rt = child->gameObject().GetComponent<RectTransform>())
            rt->ApplyLayoutDown();
        else
            ApplyDown(*child);
    }
}

}  // namespace

void RectTransform::SetAnchoredPosition(glm::vec2 p) {
    ApplyLayout();  // adopt a moved Transform first, so the new value is not overridden by it
    anchoredPosition = p;
    ApplyLayoutDown();
}

void RectTransform::SetSizeDelta(glm::vec2 s) {
    ApplyLayout();
    sizeDelta = s;
    ApplyLayoutDown();
}

void RectTransform::SetAnchors(glm::vec2 min, glm::vec2 max) {
    ApplyLayout();
    anchorMin = min;
    anchorMax = max;
    ApplyLayoutDown();
}

void RectTransform::SetPivot(glm::vec2 p) {
    ApplyLayout();
    pivot = p;
    ApplyLayoutDown();
}

glm::vec2 RectTransform::size() const {
    glm::vec2 s = sizeDelta;
    // Recurses up the chain of parent rects on each call; nothing is cached. In a 200 x 100
    // parent, anchors (0, 0) to (1, 1) with a sizeDelta of (-20, -10) give 180 x 90.
    if (RectTransform* p = ParentRect(*this)) s += p->size() * (anchorMax - anchorMin);
    return s;
}

Rect RectTransform::rect() const {
    glm::vec2 s = size();
    glm::vec2 lo = -pivot * s;
    return {lo.x, lo.y, s.x, s.y};
}

glm::vec2 RectTransform::AnchorReference() const {
    RectTransform* p = ParentRect(*this);
    if (!p) return glm::vec2(0.0f);
    glm::vec2 ps = p->size();
    glm::vec2 parentMin = -p->pivot * ps;
    // For a 200 x 100 parent with a centred pivot, parentMin is (-100, -50). Anchors (0, 0) to (1,
    // 0) with pivot (0.5, 0.5) add (100, 0), so the reference is (0, -50), the middle of the
    // bottom edge.
    return parentMin + ps * (anchorMin + (anchorMax - anchorMin) * pivot);
}

void RectTransform::MarkWritten() {
    written_ = glm::vec2(transform().localPosition());
    hasWritten_ = true;
}

void RectTransform::ApplySelf() {
    // A canvas that drives its own rect sets the placement itself, so the anchor rules below must
    // not overwrite it.
    if (Canvas* c = GetComponent<Canvas>(); c && c->DrivesItsRect()) {
        c->UpdateRootPlacement();
        return;
    }
    Transform& t = transform();
    glm::vec3 local = t.localPosition();
    glm::vec2 ref = AnchorReference();
    // Someone moved the Transform since the last pass: keep that placement. Without a parent rect
    // (a world-space canvas) there is no layout to place it by, so its first pass takes the Transform.
    const bool moved = hasWritten_ ? glm::vec2(local) != written_ : ParentRect(*this) == nullptr;
    // With a reference of (0, -50) and a Transform moved to (30, -20), anchoredPosition becomes
    // (30, 30), and the sum below leads back to (30, -20).
    if (moved) anchoredPosition = glm::vec2(local) - ref;
    glm::vec2 placed = ref + anchoredPosition;
    t.SetLocalPosition(glm::vec3(placed, local.z));
    MarkWritten();
}

void RectTransform::ApplyLayout() {
    // Ancestors go first, because this element's world matrix is built from their Transforms.
    if (RectTransform* above = NearestAncestorRect(*this)) above->ApplyLayout();
    ApplySelf();
}

void RectTransform::ApplyLayoutDown() {
    ApplySelf();
    ApplyDown(transform());
}

std::array<glm::vec3, 4> RectTransform::GetWorldCorners() {
    ApplyLayout();
    Rect r = rect();
    glm::mat4 m = transform().localToWorldMatrix();
    auto at = [&](float x, float y) { return glm::vec3(m * glm::vec4(x, y, 0.0f, 1.0f)); };
    return {at(r.x, r.y), at(r.x, r.y + r.height), at(r.x + r.width, r.y + r.height), at(r.x + r.width, r.y)};
}

Rect RectTransform::GetScreenRect() {
    std::array<glm::vec3, 4> corners = GetWorldCorners();
    // Corners on other canvases are already in pixels and need no projection.
    if (Canvas* c = canvas(); c && c->effectiveRenderMode() == RenderMode::WorldSpace)
        if (Camera* cam = Camera::main())
            for (glm::vec3& corner : corners) corner = cam->WorldToScreenPoint(corner);
    // Rotation or a negative scale can put any corner lowest or leftmost, so the bounds are taken
    // over all four.
    glm::vec2 lo(corners[0]), hi(corners[0]);
    for (const glm::vec3& c : corners) {
        lo = glm::min(lo, glm::vec2(c));
        hi = glm::max(hi, glm::vec2(c));
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Canvas* RectTransform::canvas() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject().GetComponent<Canvas>(); c && c->enabled()) return c;
    return nullptr;
}

}  // namespace eng
