/*
 * Finds which canvas governs another, works out the screen scale and fits a root canvas to the
 * screen. The hierarchy queries rest on ParentCanvas and walk up at each call with nothing cached,
 * so enabling, disabling or reparenting a canvas shows in the next answer. Enabled canvases are
 * listed in the UIState service, which ForceUpdateCanvases goes through. Placement takes its
 * factor from the root's CanvasScaler, which computes it from the current Screen size.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/platform/Screen.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/world/Engine.h"
#include "engine/world/GameObject.h"

namespace eng {
namespace {

// The nearest enabled canvas strictly above `c`.
Canvas* ParentCanvas(const Canvas& c) {
    // Starts at the parent, so c is never its own result and the loops that climb by repeated
    // calls come to an end.
    for (Transform* t = c.transform().parent(); t; t = t->parent())
        if (Canvas* p = t->gameObject().GetComponent<Canvas>(); p && p->enabled()) return p;
    return nullptr;
}

bool Usable(float v) {
    return std::isfinite(v) && v > 0.0f;
}

}  // namespace

bool Canvas::isRootCanvas() const {
    return ParentCanvas(*this) == nullptr;
}

Canvas* Canvas::rootCanvas() const {
    Canvas* top = const_cast<Canvas*>(this);
    while (Canvas* p = ParentCanvas(*top)) top = p;
    return top;
}

const Canvas* Canvas::sortingCanvas() const {
    const Canvas* c = this;
    // Stops at the first canvas that overrides sorting or has no parent canvas. With a root of
    // order 1, an overriding child of order 5 and a plain canvas below that, the plain one sorts
    // by 5.
    while (!c->overrideSorting) {
        Canvas* p = ParentCanvas(*c);
        if (!p) break;
        c = p;
    }
    return c;
}

int Canvas::effectiveSortingOrder() const {
    return sortingCanvas()->sortingOrder;
}

RenderMode Canvas::effectiveRenderMode() const {
    return rootCanvas()->renderMode;
}

float Canvas::scaleFactor() const {
    Canvas* root = rootCanvas();
    if (auto* scaler = root->GetComponent<CanvasScaler>(); scaler && scaler->enabled())
        return scaler->currentScaleFactor();
    return 1.0f;
}

bool Canvas::DrivesItsRect() const {
    return enabled() && renderMode != RenderMode::WorldSpace && isRootCanvas();
}

void Canvas::UpdateRootPlacement() {
    if (!DrivesItsRect()) return;
    auto* rt = GetComponent<RectTransform>();
    if (!rt) return;
    const float s = scaleFactor();
    const glm::vec2 screen(static_cast<float>(Screen::width()), static_cast<float>(Screen::height()));
    rt->anchorMin = glm::vec2(0.0f);
    rt->anchorMax = glm::vec2(0.0f);
    rt->pivot = glm::vec2(0.5f);
    // On a 1920x1080 screen with factor 2 the rect is 960x540 units centred at (960, 540); scaled
    // by 2 it spans the whole screen.
    rt->sizeDelta = screen / s;
    rt->anchoredPosition = screen * 0.5f;
    Transform& t = transform();
    t.SetPosition(glm::vec3(screen * 0.5f, 0.0f));
    t.SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    glm::vec3 parentScale = t.parent() ? t.parent()->lossyScale() : glm::vec3(1.0f);
    glm::vec3 local;
    // Divides out the parent's scale so that the world scale comes to s: with s = 2 under a parent
    // scaled 0.5, local is 4. A zero parent scale cannot be divided out, so s is used as it is.
    for (int i = 0; i < 3; ++i) local[i] = parentScale[i] != 0.0f ? s / parentScale[i] : s;
    t.SetLocalScale(local);
    rt->MarkWritten();
}

void Canvas::ForceUpdateCanvases() {
    Engine* e = Engine::Current();
    UIState* ui = e ? e->FindService<UIState>() : nullptr;
    if (!ui) return;
    for (Canvas* c : ui->canvases())
        if (c->isRootCanvas())
            if (auto* rt = c->GetComponent<RectTransform>()) rt->ApplyLayoutDown();
}

void Canvas::OnEnable() {
    // Must come first: UpdateRootPlacement places nothing when there is no RectTransform.
    gameObject().GetOrAddComponent<RectTransform>();
    Engine::Get().Service<UIState>().Add(this);
    UpdateRootPlacement();
}

void Canvas::OnDisable() {
    if (Engine* e = Engine::Current())
        if (UIState* ui = e->FindService<UIState>()) ui->Remove(this);
}

float CanvasScaler::ComputeScaleFactor(glm::vec2 screenSize, float dpi) const {
    float s = 1.0f;
    switch (uiScaleMode) {
        case ScaleMode::ConstantPixelSize: s = scaleFactor; break;
        case ScaleMode::ScaleWithScreenSize: {
            if (!Usable(referenceResolution.x) || !Usable(referenceResolution.y) || !Usable(screenSize.x) ||
                !Usable(screenSize.y))
                return 1.0f;
            // For 1600x900 against 800x600 the ratios are 2 and 1.5: Expand gives 1.5, Shrink 2,
            // and a match of 0.5 about 1.73.
            const float rw = screenSize.x / referenceResolution.x;
            const float rh = screenSize.y / referenceResolution.y;
            switch (screenMatchMode) {
                case ScreenMatchMode::MatchWidthOrHeight: {
                    // Interpolating the logarithms keeps a 2x-wider and a 2x-taller screen symmetric.
                    float m =
                        std::isnan(matchWidthOrHeight) ? 0.0f : std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
                    s = std::exp2(std::log2(rw) + (std::log2(rh) - std::log2(rw)) * m);
                    break;
                }
                case ScreenMatchMode::Expand: s = std::min(rw, rh); break;
                case ScreenMatchMode::Shrink: s = std::max(rw, rh); break;
            }
            break;
        }
        case ScaleMode::ConstantPhysicalSize: {
            // An unusable fallback is caught by the check on s below. With 96 dpi, Points gives 96
            // / 72, about 1.33.
            float d = Usable(dpi) ? dpi : fallbackScreenDPI;
            float perInch = 72.0f;
            switch (physicalUnit) {
                case PhysicalUnit::Centimeters: perInch = 2.54f; break;
                case PhysicalUnit::Millimeters: perInch = 25.4f; break;
                case PhysicalUnit::Inches: perInch = 1.0f; break;
                case PhysicalUnit::Points: perInch = 72.0f; break;
                case PhysicalUnit::Picas: perInch = 6.0f; break;
            }
            s = d / perInch;
            break;
        }
    }
    if (!Usable(s)) return 1.0f;
    return std::max(s, 0.01f);
}

float CanvasScaler::currentScaleFactor() const {
    // No dpi is passed, so ConstantPhysicalSize works from fallbackScreenDPI here.
    return ComputeScaleFactor(
        glm::vec2(static_cast<float>(Screen::width()), static_cast<float>(Screen::height())));
}

}  // namespace eng
