/*
 * Keeps each enabled graphic registered with the UI state, whose list the hit test walks, and
 * holds the small value rules of images and texts. A graphic joins in OnEnable and leaves in
 * OnDisable or, failing that, in its destructor.
 */
#include "engine/ui/UIGraphics.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/world/Engine.h"
#include "engine/world/GameObject.h"

namespace eng {

Graphic::~Graphic() {
    // Objects freed without OnDisable (the engine's teardown) must not leave a pointer behind.
    if (Engine* e = Engine::Current())
        if (UIState* ui = e->FindService<UIState>()) ui->Remove(this);
}

RectTransform* Graphic::rectTransform() const {
    return GetComponent<RectTransform>();
}

Canvas* Graphic::canvas() const {
    for (const Transform* t = &transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject().GetComponent<Canvas>(); c && c->enabled()) return c;
    return nullptr;
}

void Graphic::OnEnable() {
    // The hit test skips graphics without a RectTransform, so one is added if the object has none.
    gameObject().GetOrAddComponent<RectTransform>();
    Engine::Get().Service<UIState>().Add(this);
}

void Graphic::OnDisable() {
    if (Engine* e = Engine::Current())
        if (UIState* ui = e->FindService<UIState>()) ui->Remove(this);
}

float Image::ClampFill(float amount) {
    // std::clamp would return a NaN unchanged, since its comparisons with NaN are false.
    if (std::isnan(amount)) return 0.0f;
    return std::clamp(amount, 0.0f, 1.0f);
}

void Image::SetFillAmount(float amount) {
    fillAmount_ = ClampFill(amount);
}

void Image::SetNativeSize() {
    const auto& s = activeSprite();
    RectTransform* rt = rectTransform();
    // Without an active sprite or a RectTransform the current size stays as it is.
    if (!s || !rt) return;
    rt->SetSizeDelta(s->size());
}

Text::Text() {
    color = Color(50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f);
}

}  // namespace eng
