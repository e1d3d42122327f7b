#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Sprite.h"
#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/ui/EventSystem.h"
#include "engine/world/Component.h"

namespace eng {

class Graphic;

// A listener authored in data: call `method` (registered in the method table, Methods.h) on the
// component of kind `kind` on `target`, with `intArgument` when the method takes an int.
struct PersistentCall {
    Ref<GameObject> target;
    std::string kind;
    std::string method;
    std::optional<int32_t> intArgument = std::nullopt;
};

// A button's click event. Persistent listeners come from data and stay; runtime listeners are added
// by code and removed by RemoveAllListeners. Invoke runs the persistent ones first, then the runtime
// ones, each over the list as it was when the invoke began; a listener's exception is logged and the
// rest still run. A persistent call whose target, kind or method cannot be found logs one error line.
class ClickEvent {
public:
    std::vector<PersistentCall> persistentCalls;

    // Adds a runtime listener (a null function is ignored).
    void AddListener(std::function<void()> listener);
    // Removes every runtime listener; persistent ones stay.
    void RemoveAllListeners() { listeners_.clear(); }
    // Number of runtime listeners.
    size_t listenerCount() const { return listeners_.size(); }
    // Number of persistent listeners.
    size_t GetPersistentEventCount() const { return persistentCalls.size(); }
    // Runs the persistent listeners, then the runtime ones (see above).
    void Invoke();

private:
    std::vector<std::function<void()>> listeners_;
};

// How a button shows its state.
enum class Transition { None, ColorTint, SpriteSwap, Animation };

// A button's state as its transition shows it.
enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

// Tints of the ColorTint transition (multiplied by colorMultiplier).
struct ColorBlock {
    Color normalColor = colors::white;
    Color highlightedColor{245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f};
    Color pressedColor{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 1.0f};
    Color selectedColor{245.0f / 255.0f, 245.0f / 255.0f, 245.0f / 255.0f, 1.0f};
    Color disabledColor{200.0f / 255.0f, 200.0f / 255.0f, 200.0f / 255.0f, 128.0f / 255.0f};
    float colorMultiplier = 1.0f;
    float fadeDuration = 0.1f;  // for the desktop player; headless tints change at once
};

// Sprites of the SpriteSwap transition (null: the image's own sprite).
struct SpriteState {
    std::shared_ptr<Sprite> highlightedSprite;
    std::shared_ptr<Sprite> pressedSprite;
    std::shared_ptr<Sprite> selectedSprite;
    std::shared_ptr<Sprite> disabledSprite;
};

// Animator trigger names of the Animation transition.
struct AnimationTriggers {
    std::string normalTrigger = "Normal";
    std::string highlightedTrigger = "Highlighted";
    std::string pressedTrigger = "Pressed";
    std::string selectedTrigger = "Selected";
    std::string disabledTrigger = "Disabled";
};

// A clickable UI element. A click (press and release over it) invokes onClick while the button is
// interactable and enabled on an active object. While interactable, a press shows the pressed state
// and the release the normal state through the transition: ColorTint sets the target graphic's
// transitionTint, SpriteSwap the target image's overrideSprite, Animation sets the trigger on the
// Animator of the button's object.
class Button final : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerClickHandler {
public:
    ClickEvent onClick;
    bool interactable = true;
    Transition transition = Transition::ColorTint;
    // The graphic the ColorTint and SpriteSwap transitions act on (empty: the first graphic of this object).
    Ref<Graphic> targetGraphic;
    ColorBlock colors;
    SpriteState spriteState;
    AnimationTriggers animationTriggers;

    // Interactable, and enabled on an active object.
    bool IsInteractable() const;
    // The state the transition last showed.
    SelectionState currentState() const { return state_; }

    // Shows the pressed state (primary button, while interactable).
    void OnPointerDown(PointerEventData& data) override;
    // Shows the normal state again after a press.
    void OnPointerUp(PointerEventData& data) override;
    // Invokes onClick (primary button, while interactable).
    void OnPointerClick(PointerEventData& data) override;

private:
    void Show(SelectionState state);
    Graphic* Target() const;

    SelectionState state_ = SelectionState::Normal;
};

}  // namespace eng
