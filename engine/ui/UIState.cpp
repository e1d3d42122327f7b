/*
 * Tracks the enabled UI objects by plain pointer and, once per Input phase, passes the frame's
 * pointer events to the front event system. Graphics and canvases leave by a swap with the last
 * entry, which reorders their lists; event systems are erased in place because Deliver depends on
 * their order.
 */
#include "engine/ui/UIState.h"

#include <algorithm>

#include "engine/ui/EventSystem.h"

namespace eng {
namespace {

// Removing b from [a, b, c, d] gives [a, d, c], with no shifting.
template <class T>
void SwapRemove(std::vector<T*>& list, T* item) {
    auto it = std::find(list.begin(), list.end(), item);
    if (it == list.end()) return;
    *it = list.back();
    list.pop_back();
}

template <class T>
void AddOnce(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
}

}  // namespace

UIState::UIState(Engine& engine) : input_(engine.Service<Input>()) {
    // Made first, the Input service's handler runs first: handlers see this frame's pointer state.
    engine.AddPhaseHandler(Engine::Phase::Input, [this] { Deliver(); });
}

void UIState::Deliver() {
    const std::vector<PointerInputEvent>& events = input_.frameEvents();
    // Without an enabled event system, this frame's events go undelivered.
    if (events.empty() || eventSystems_.empty()) return;
    eventSystems_.front()->Process(events);
}

void UIState::Add(Graphic* g) {
    AddOnce(graphics_, g);
}
void UIState::Remove(Graphic* g) {
    SwapRemove(graphics_, g);
}
void UIState::Add(Canvas* c) {
    AddOnce(canvases_, c);
}
void UIState::Remove(Canvas* c) {
    SwapRemove(canvases_, c);
}
void UIState::Add(EventSystem* es) {
    AddOnce(eventSystems_, es);
}

void UIState::Remove(EventSystem* es) {
    // Ordered: the first enabled event system stays current.
    auto it = std::find(eventSystems_.begin(), eventSystems_.end(), es);
    if (it != eventSystems_.end()) eventSystems_.erase(it);
}

}  // namespace eng
