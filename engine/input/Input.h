#pragma once
#include <vector>

#include <glm/glm.hpp>

#include "engine/world/Engine.h"

// The primary pointer (the mouse on the desktop, the first finger on a phone). There is exactly one
// pointer; multi-touch is a recorded setting only.
namespace eng {

// What happened to the pointer, as queued by the platform or a test.
enum class PointerAction { Down, Move, Up };

// One pointer event applied in a frame: its action and the position, in screen pixels (origin
// bottom-left, y up).
struct PointerInputEvent {
    PointerAction action = PointerAction::Move;
    glm::vec2 position{0.0f};
};

// Phase of the touch in the current frame.
enum class TouchPhase { Began, Moved, Stationary, Ended };

// The primary touch as GetTouch reports it.
struct Touch {
    int fingerId = 0;
    glm::vec2 position{0.0f};       // screen pixels, origin bottom-left
    glm::vec2 deltaPosition{0.0f};  // movement since the previous frame
    TouchPhase phase = TouchPhase::Stationary;
};

// The input service: the pointer state of the current frame. Events are queued with the Inject calls
// (the desktop player feeds the same calls) and applied, in order, at the engine's Input phase of the
// next Step. Whoever delivers them (the UI's event system) reads frameEvents() later in the same
// phase, so handlers see this frame's pointer state. The static members read the current engine's
// service (made on first use).
class Input final : public EngineService {
public:
    // Registers the Input phase handler with `engine`.
    explicit Input(Engine& engine);
    ~Input() override;

    // The primary button went down this frame (button 0 only; any other button is never pressed).
    static bool GetMouseButtonDown(int button);
    // The primary button is held at the end of this frame's input.
    static bool GetMouseButton(int button);
    // The primary button went up this frame. A press and a release in one frame make both Down and Up
    // true for that frame, with the button not held afterwards.
    static bool GetMouseButtonUp(int button);
    // The last known pointer position in screen pixels (origin bottom-left, y up); kept after release.
    static glm::vec2 mousePosition();
    // Touches this frame: 1 while the pointer is down, also in the frame it is pressed or released; else 0.
    static int touchCount();
    // The primary touch (index 0); any other index, or no touch, gives a stationary touch at the
    // pointer position with fingerId -1. A press and release within one frame reports Ended.
    static Touch GetTouch(int index);
    // The recorded multi-touch setting (Engine::app().multiTouchEnabled); only one pointer exists anyway.
    static bool multiTouchEnabled();
    static void SetMultiTouchEnabled(bool enabled);

    // Queue a pointer event for the next frame's Input phase. Positions are screen pixels with the
    // origin at the bottom-left; a non-finite position is dropped with a warning line.
    static void InjectPointerDown(glm::vec2 position);
    static void InjectPointerMove(glm::vec2 position);
    static void InjectPointerUp(glm::vec2 position);
    // A press and a release at one point, both in the next frame.
    static void InjectTap(glm::vec2 position);

    // Queues an event on this engine's service (the static Inject calls use the current engine).
    void Queue(PointerAction action, glm::vec2 position);
    // The events applied in this frame's Input phase, in order (consecutive moves merged into one).
    const std::vector<PointerInputEvent>& frameEvents() const { return frame_; }
    // Number of events waiting for the next frame.
    size_t queuedCount() const { return queued_.size(); }

private:
    void Apply();

    std::vector<PointerInputEvent> queued_;
    std::vector<PointerInputEvent> frame_;
    bool down_ = false;  // pressed this frame
    bool held_ = false;
    bool up_ = false;  // released this frame
    glm::vec2 position_{0.0f};
    glm::vec2 previousPosition_{0.0f};  // position at the end of the previous frame
};

}  // namespace eng
