#pragma once
#include <vector>

#include "engine/input/Input.h"
#include "engine/world/Engine.h"

namespace eng {

class Canvas;
class EventSystem;
class Graphic;

// Per-engine lists of the UI objects the event system works with, and the hand-over of the frame's
// pointer events to the current event system. Components add themselves when
// enabled and leave when disabled; nothing here owns them.
class UIState final : public EngineService {
public:
    // Makes sure the Input service takes part in the frame, and delivers its events to the current
    // event system right after it, in the same Input phase.
    explicit UIState(Engine& engine);

    // Adding twice keeps one entry; removing what is not there does nothing.
    void Add(Graphic* g);
    void Remove(Graphic* g);
    void Add(Canvas* c);
    void Remove(Canvas* c);
    void Add(EventSystem* es);
    void Remove(EventSystem* es);

    // Enabled graphics on active objects (unordered).
    const std::vector<Graphic*>& graphics() const { return graphics_; }
    // Enabled canvases on active objects (unordered).
    const std::vector<Canvas*>& canvases() const { return canvases_; }
    // Enabled event systems on active objects, in the order they were enabled.
    const std::vector<EventSystem*>& eventSystems() const { return eventSystems_; }

private:
    void Deliver();

    Input& input_;
    std::vector<Graphic*> graphics_;
    std::vector<Canvas*> canvases_;
    std::vector<EventSystem*> eventSystems_;
};

}  // namespace eng
