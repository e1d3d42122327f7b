#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/input/Input.h"
#include "engine/ui/GraphicRaycast.h"
#include "engine/ui/UIState.h"
#include "engine/world/Component.h"
#include "engine/world/Engine.h"

// Pointer events for UI elements and scene objects. Handler components derive from eng::Component and
// from one or more of the handler interfaces below; the event system calls them at the engine's Input
// phase, after the Input service has applied the frame's pointer events.
namespace eng {

class Button;

// Which pointer button an event is about (the primary pointer is Left).
enum class InputButton { Left, Right, Middle };

// The state of the pointer as handlers see it. The event system keeps one across frames; handlers get
// it by reference for the span of the call (objects in it are Refs, so a destroyed one reads as empty).
struct PointerEventData {
    glm::vec2 position{0.0f};             // current position, screen pixels (origin bottom-left)
    glm::vec2 pressPosition{0.0f};        // where the pointer went down
    glm::vec2 delta{0.0f};                // movement since the previous pointer event
    RaycastResult pointerCurrentRaycast;  // hit test at the current position
    RaycastResult pointerPressRaycast;    // hit test where the pointer went down
    Ref<GameObject> pointerPress;         // the object that took the press (down handler, else click handler)
    Ref<GameObject> rawPointerPress;      // the object hit at the press, handler or not
    Ref<GameObject> pointerDrag;          // the object that receives drag events of this press
    InputButton button = InputButton::Left;
    bool eligibleForClick = false;  // a release over the press target still clicks
    bool dragging = false;          // begin-drag has been sent for this press
    // Drag begins only past the event system's pixelDragThreshold. Set at each press: on for a press on
    // a UI graphic, off for one on a collider (a board object follows from the first move); a down
    // handler may change it for its press.
    bool useDragThreshold = true;
    int clickCount = 0;  // clicks delivered by this event system so far
};

// Base of every handler interface.
class IEventSystemHandler {
public:
    virtual ~IEventSystemHandler() = default;
};
// The pointer went down over this object (or a child without a nearer handler).
class IPointerDownHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
// The pointer that went down on this object went up (wherever it is now).
class IPointerUpHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
// The pointer went down and up over this object.
class IPointerClickHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
// The pointer that went down on this object moved past the drag threshold (once per press).
class IBeginDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnBeginDrag(PointerEventData& data) = 0;
};
// The pointer that went down on this object moved while held, after drag began.
class IDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDrag(PointerEventData& data) = 0;
};
// A drag of this object ended with the release.
class IEndDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnEndDrag(PointerEventData& data) = 0;
};

// Delivers pointer events while it is enabled on an active object; the first such event system is
// current() and the only one that delivers. Per pointer event of the frame:
//   - down: hit test; OnPointerDown to the nearest down handler on the hit object or its parents;
//     the press target is that object, else the nearest click handler; the drag target is the nearest
//     drag handler;
//   - move (button held): hit test; once the pointer is pixelDragThreshold pixels from where it went
//     down (at the first move when 0, or when the press was on a collider: the threshold is for UI),
//     OnBeginDrag then every move OnDrag to the drag target; when
//     drag begins on another object than the press target, the press target gets OnPointerUp and the
//     press can no longer click;
//   - up: hit test; OnPointerUp to the press target; OnPointerClick to it when the nearest click
//     handler under the release is that same object; OnEndDrag to the drag target when dragging.
// Hit test: see GraphicRaycast (graphics of hit-testable canvases, topmost first, then colliders through
// the main camera). Handlers are components enabled on active objects; every handler of the chosen
// object gets the event, in component order. A handler's exception is logged and delivery goes on.
class EventSystem final : public Component {
public:
    int pixelDragThreshold = 10;  // pixels the pointer travels before drag begins; 0: the first move

    // The event system that delivers events on the current engine, or null.
    static EventSystem* current();

    // Delivers the events the Input service applied this frame (the UI state calls this in the Input
    // phase, right after the Input service).
    void Process(const std::vector<PointerInputEvent>& events);
    // Hit-tests a screen point (layout pushed first). False with `out` cleared when nothing is hit.
    bool Raycast(glm::vec2 screenPosition, RaycastResult& out);
    // The pointer state as the last event left it.
    const PointerEventData& pointer() const { return pointer_; }
    // Whether the last pointer event's position was over a UI graphic.
    bool IsPointerOverGameObject() const {
        return pointer_.pointerCurrentRaycast.isValid() && pointer_.pointerCurrentRaycast.isUI;
    }

    // Clicks a button as a completed press over it would: OnPointerClick to the handlers on the
    // button's object. True when the button itself took the click (interactable, enabled on an active
    // object). Needs no event system.
    static bool ClickButtonForTests(Button& button);

    // The nearest object from `start` up its parents with an enabled handler of interface I, or null.
    template <class I>
    static GameObject* GetEventHandler(GameObject* start);
    // Calls `fn` on every enabled handler of interface I on `target`; true when there was one.
    template <class I>
    static bool Execute(GameObject* target, PointerEventData& data, void (I::*fn)(PointerEventData&),
                        const char* what);

    // Joins the engine's event systems (the first enabled one is current); the UI state it joins makes
    // sure the Input service takes part in the frame.
    void OnEnable() override;
    // Leaves them and forgets the press in progress without sending events.
    void OnDisable() override;

private:
    void PointerDown(glm::vec2 position);
    void PointerMove(glm::vec2 position);
    // Moves the pointer (delta, position) and hit-tests where it now is.
    RaycastResult MovePointerTo(glm::vec2 position);
    void PointerUp(glm::vec2 position);
    void Reset();

    PointerEventData pointer_;
    bool pressed_ = false;
    GraphicRaycast raycast_;
};

// --- template definitions ---------------------------------------------------------------------------

template <class I>
GameObject* EventSystem::GetEventHandler(GameObject* start) {
    for (GameObject* go = start; go;
         go = go->transform().parent() ? &go->transform().parent()->gameObject() : nullptr) {
        for (const auto& c : go->components())
            if (c->isActiveAndEnabled() && dynamic_cast<I*>(c.get())) return go;
    }
    return nullptr;
}

template <class I>
bool EventSystem::Execute(GameObject* target, PointerEventData& data, void (I::*fn)(PointerEventData&),
                          const char* what) {
    if (!target) return false;
    Ref<GameObject> alive(target);
    bool handled = false;
    // By index: a handler may add components to the object.
    for (size_t i = 0; alive && i < target->components().size(); ++i) {
        Component* c = target->components()[i].get();
        if (!c->isActiveAndEnabled()) continue;
        if (I* h = dynamic_cast<I*>(c)) {
            handled = true;
            Engine::Get().Guard(what, [&] { (h->*fn)(data); });
        }
    }
    return handled;
}

}  // namespace eng
