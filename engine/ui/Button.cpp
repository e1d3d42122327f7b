/*
 * Runs a button's click listeners and shows its press state. Pointer events arrive at the three
 * handlers: press and release go through Show, which records the state in state_ and then applies
 * the chosen transition, while a click goes straight to the event's Invoke and does not consult
 * state_. Each listener runs inside its own Engine::Guard call, so one that throws does not keep
 * later ones from running. Only Pressed and Normal are shown from here, though Show handles the
 * other states too.
 */
#include "engine/ui/Button.h"

#include <fmt/format.h>

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/ui/UIGraphics.h"
#include "engine/world/Engine.h"
#include "engine/world/GameObject.h"
#include "engine/world/Methods.h"

namespace eng {

void ClickEvent::AddListener(std::function<void()> listener) {
    if (listener) listeners_.push_back(std::move(listener));
}

void ClickEvent::Invoke() {
    // Copies: a listener may rewire the button while the click runs; that counts from the next click.
    const std::vector<PersistentCall> persistent = persistentCalls;
    // Everything below works on these locals, so if the first of two listeners calls
    // RemoveAllListeners, the second still runs in this click.
    const std::vector<std::function<void()>> runtime = listeners_;
    Engine& engine = Engine::Get();
    for (const PersistentCall& call : persistent) {
        GameObject* target = call.target.Get();
        if (!target) {
            Log::Error(
                fmt::format("Click listener {}.{}: the target object is missing", call.kind, call.method));
            continue;
        }
        engine.Guard("click listener", [&] {
            std::string error;
            if (!InvokeMethod(*target, call.kind, call.method, call.intArgument, error))
                Log::Error(fmt::format("Click listener {}.{} on '{}': {}", call.kind, call.method,
                                       target->Name(), error));
        });
    }
    for (const auto& listener : runtime) engine.Guard("click listener", listener);
}

bool Button::IsInteractable() const {
    return interactable && isActiveAndEnabled();
}

// Looked up anew on each use and not cached, so a changed targetGraphic counts from the next state
// shown. Null when neither the reference nor this object yields a graphic.
Graphic* Button::Target() const {
    if (Graphic* g = targetGraphic.Get()) return g;
    return GetComponent<Graphic>();
}

void Button::Show(SelectionState state) {
    // Recorded before the transition, and even when that has nothing to act on, because
    // OnPointerUp relies on it to know that a press is pending.
    state_ = state;
    switch (transition) {
        case Transition::None: break;
        case Transition::ColorTint: {
            Graphic* g = Target();
            if (!g) break;
            Color c = colors.normalColor;
            if (state == SelectionState::Pressed)
                c = colors.pressedColor;
            else if (state == SelectionState::Highlighted)
                c = colors.highlightedColor;
            else if (state == SelectionState::Selected)
                c = colors.selectedColor;
            else if (state == SelectionState::Disabled)
                c = colors.disabledColor;
            g->transitionTint = c * colors.colorMultiplier;
            break;
        }
        case Transition::SpriteSwap: {
            auto* image = dynamic_cast<Image*>(Target());
            if (!image) break;
            std::shared_ptr<Sprite> s;
            if (state == SelectionState::Pressed)
                s = spriteState.pressedSprite;
            else if (state == SelectionState::Highlighted)
                s = spriteState.highlightedSprite;
            else if (state == SelectionState::Selected)
                s = spriteState.selectedSprite;
            else if (state == SelectionState::Disabled)
                s = spriteState.disabledSprite;
            // For Normal no branch above matches and s stays null, which clears the override left
            // by a press.
            image->overrideSprite = std::move(s);
            break;
        }
        case Transition::Animation: {
            const std::string* trigger = &animationTriggers.normalTrigger;
            if (state == SelectionState::Pressed)
                trigger = &animationTriggers.pressedTrigger;
            else if (state == SelectionState::Highlighted)
                trigger = &animationTriggers.highlightedTrigger;
            else if (state == SelectionState::Selected)
                trigger = &animationTriggers.selectedTrigger;
            else if (state == SelectionState::Disabled)
                trigger = &animationTriggers.disabledTrigger;
            // An animator without a controller has nothing to trigger: stay quiet, as for a missing one.
            auto* animator = GetComponent<Animator>();
            if (animator && animator->isActiveAndEnabled() && animator->runtimeAnimatorController &&
                !trigger->empty())
                animator->SetTrigger(*trigger);
            break;
        }
    }
}

void Button::OnPointerDown(PointerEventData& data) {
    if (data.button != InputButton::Left || !IsInteractable()) return;
    Show(SelectionState::Pressed);
}

void Button::OnPointerUp(PointerEventData& data) {
    // Interactability is not checked here: a button switched off between press and release must
    // still leave the pressed look.
    if (data.button != InputButton::Left || state_ != SelectionState::Pressed) return;
    Show(SelectionState::Normal);
}

void Button::OnPointerClick(PointerEventData& data) {
    // Checked again at click time, since the button may have been switched off after the press;
    // the release then restores the look but onClick does not run.
    if (data.button != InputButton::Left || !IsInteractable()) return;
    onClick.Invoke();
}

}  // namespace eng
