/*
 * Turns the frame's pointer events into handler calls on game objects. Process takes the events in
 * order and passes them to PointerDown, PointerMove or PointerUp, which hit-test the position and
 * then use GetEventHandler to pick a target and Execute to call it. The three share pointer_,
 * whose targets are chosen at the press and used until the release, and pressed_, which makes
 * moves and releases without a press update only the position and the hit. Handlers may change or
 * destroy those targets, so they are read again from their Refs between calls.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>

#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"

namespace eng {
namespace {

UIState* StateOf(Engine* e) {
    return e ? e->FindService<UIState>() : nullptr;
}

}  // namespace

EventSystem* EventSystem::current() {
    UIState* ui = StateOf(Engine::Current());
    return ui && !ui->eventSystems().empty() ? ui->eventSystems().front() : nullptr;
}

void EventSystem::OnEnable() {
    // The UI state hands us the Input service's events (and makes sure that service takes part).
    Engine::Get().Service<UIState>().Add(this);
}

void EventSystem::OnDisable() {
    Reset();
    if (UIState* ui = StateOf(Engine::Current())) ui->Remove(this);
}

void EventSystem::Reset() {
    // The whole record is replaced, so clickCount starts again from 0 as well as the press and
    // drag targets.
    pointer_ = PointerEventData{};
    pressed_ = false;
}

bool EventSystem::Raycast(glm::vec2 screenPosition, RaycastResult& out) {
    return raycast_.Raycast(screenPosition, out);
}

void EventSystem::Process(const std::vector<PointerInputEvent>& events) {
    Ref<EventSystem> self(this);
    for (const PointerInputEvent& e : events) {
        // A handler may have disabled or destroyed the event system.
        if (!self || !isActiveAndEnabled()) return;
        switch (e.action) {
            case PointerAction::Down: PointerDown(e.position); break;
            case PointerAction::Move: PointerMove(e.position); break;
            case PointerAction::Up: PointerUp(e.position); break;
        }
    }
}

void EventSystem::PointerDown(glm::vec2 position) {
    PointerEventData& p = pointer_;
    p.position = position;
    p.pressPosition = position;
    p.delta = glm::vec2(0.0f);
    RaycastResult hit;
    Raycast(position, hit);
    p.pointerCurrentRaycast = hit;
    p.pointerPressRaycast = hit;
    p.eligibleForClick = true;
    p.dragging = false;
    // The threshold keeps a shaky tap on a button from dragging; a scene object follows at once.
    p.useDragThreshold = hit.isUI;
    p.pointerDrag.Reset();
    pressed_ = true;

    GameObject* target = hit.gameObject.Get();
    p.rawPointerPress = target;
    GameObject* press = GetEventHandler<IPointerDownHandler>(target);
    if (press) {
        // Stored before the call, so OnPointerDown already finds its own object in the event data.
        p.pointerPress = press;
        Execute<IPointerDownHandler>(press, p, &IPointerDownHandler::OnPointerDown, "OnPointerDown");
    } else {
        // With no down handler, the click handler becomes the press target, because PointerUp
        // clicks only an object that is already in pointerPress.
        p.pointerPress = GetEventHandler<IPointerClickHandler>(target);
    }
    // Goes through the hit's Ref again instead of `target`: OnPointerDown may have destroyed the
    // object, and the Ref then reads as null. A drag target set by that handler is overwritten
    // here.
    p.pointerDrag = GetEventHandler<IDragHandler>(hit.gameObject.Get());
}

RaycastResult EventSystem::MovePointerTo(glm::vec2 position) {
    PointerEventData& p = pointer_;
    // Must come before position is overwritten, since the delta is measured from the previous
    // event's position.
    p.delta = position - p.position;
    p.position = position;
    RaycastResult hit;
    Raycast(position, hit);
    p.pointerCurrentRaycast = hit;
    return hit;
}

void EventSystem::PointerMove(glm::vec2 position) {
    PointerEventData& p = pointer_;
    MovePointerTo(position);
    if (!pressed_) return;
    GameObject* drag = p.pointerDrag.Get();
    if (!drag) return;
    if (!p.dragging) {
        const float threshold = static_cast<float>(std::max(pixelDragThreshold, 0));
        const glm::vec2 moved = position - p.pressPosition;
        // Compares squared lengths, which avoids a square root. With a threshold of 10, a move of
        // (6, 7) gives 85 < 100 and waits, while (6, 8) gives 100 and starts the drag. A threshold
        // of 0 or less lets any move event start it.
        if (p.useDragThreshold && glm::dot(moved, moved) < threshold * threshold) return;
        // Set before the call, so OnBeginDrag sees dragging as true and later moves of this press
        // do not send it again.
        p.dragging = true;
        Execute<IBeginDragHandler>(drag, p, &IBeginDragHandler::OnBeginDrag, "OnBeginDrag");
        drag = p.pointerDrag.Get();  // a handler may have cancelled the drag
        if (!drag) return;
    }
    // Dragging something else than what took the press cancels the press.
    if (GameObject* press = p.pointerPress.Get(); press && press != drag) {
        Execute<IPointerUpHandler>(press, p, &IPointerUpHandler::OnPointerUp, "OnPointerUp");
        p.eligibleForClick = false;
        p.pointerPress.Reset();
    }
    // Read again because OnPointerUp above may have destroyed the drag object or cleared the drag.
    if ((drag = p.pointerDrag.Get())) Execute<IDragHandler>(drag, p, &IDragHandler::OnDrag, "OnDrag");
}

void EventSystem::PointerUp(glm::vec2 position) {
    PointerEventData& p = pointer_;
    const RaycastResult hit = MovePointerTo(position);
    if (!pressed_) return;
    pressed_ = false;

    if (GameObject* press = p.pointerPress.Get())
        Execute<IPointerUpHandler>(press, p, &IPointerUpHandler::OnPointerUp, "OnPointerUp");
    // Looked up after OnPointerUp, so an object destroyed by that handler gets no click. Both ends
    // resolve to a handler object: a press on a button's label and a release on its background
    // both lead to the button, and it is clicked.
    GameObject* clickTarget = GetEventHandler<IPointerClickHandler>(hit.gameObject.Get());
    if (GameObject* press = p.pointerPress.Get(); press && press == clickTarget && p.eligibleForClick) {
        // Counted before delivery, so the handler's own click is included in the number it reads.
        ++p.clickCount;
        Execute<IPointerClickHandler>(press, p, &IPointerClickHandler::OnPointerClick, "OnPointerClick");
    }
    if (GameObject* drag = p.pointerDrag.Get(); drag && p.dragging)
        Execute<IEndDragHandler>(drag, p, &IEndDragHandler::OnEndDrag, "OnEndDrag");
    // The targets are cleared only after the last handler, so OnEndDrag can still read them.
    // pressPosition and pointerPressRaycast keep their values until the next press.
    p.pointerPress.Reset();
    p.rawPointerPress.Reset();
    p.pointerDrag.Reset();
    p.dragging = false;
    p.eligibleForClick = false;
}

bool EventSystem::ClickButtonForTests(Button& button) {
    GameObject& go = button.gameObject();
    PointerEventData data;
    if (auto* rt = button.GetComponent<RectTransform>()) data.position = rt->GetScreenRect().center();
    data.pressPosition = data.position;
    data.pointerCurrentRaycast.gameObject = &go;
    data.pointerCurrentRaycast.screenPosition = data.position;
    data.pointerCurrentRaycast.isUI = true;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    data.pointerPress = &go;
    data.rawPointerPress = &go;
    data.eligibleForClick = true;
    data.clickCount = 1;
    // Read before the click, because a handler may disable the button and the result would then
    // describe the state after the click.
    const bool takes = button.IsInteractable();
    Execute<IPointerClickHandler>(&go, data, &IPointerClickHandler::OnPointerClick, "OnPointerClick");
    return takes;
}

}  // namespace eng
