/*
 * Turns queued pointer events into one frame's button and position state. The Inject calls only
 * append to the queue; Apply runs in the engine's Input phase, replays the queue in order and
 * leaves the flags, the position and the resulting event list. The static queries read those
 * results from the current engine's service, so an injected event stays invisible to them until
 * the next Apply.
 */
#include "engine/input/Input.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/core/Log.h"

namespace eng {
namespace {

Input& Current() {
    return Engine::Get().Service<Input>();
}

}  // namespace

Input::Input(Engine& engine) {
    queued_.reserve(16);
    frame_.reserve(16);
    engine.AddPhaseHandler(Engine::Phase::Input, [this] { Apply(); });
}

Input::~Input() = default;

bool Input::GetMouseButtonDown(int button) {
    return button == 0 && Current().down_;
}

bool Input::GetMouseButton(int button) {
    return button == 0 && Current().held_;
}

bool Input::GetMouseButtonUp(int button) {
    return button == 0 && Current().up_;
}

glm::vec2 Input::mousePosition() {
    return Current().position_;
}

int Input::touchCount() {
    const Input& in = Current();
    // A press and release in one frame leaves held_ false, so the two edge flags are tested as
    // well.
    return (in.held_ || in.down_ || in.up_) ? 1 : 0;
}

Touch Input::GetTouch(int index) {
    const Input& in = Current();
    Touch t;
    t.position = in.position_;
    if (index != 0 || !(in.held_ || in.down_ || in.up_)) {
        t.fingerId = -1;
        return t;
    }
    t.deltaPosition = in.position_ - in.previousPosition_;
    // The order decides mixed frames. A tap sets both edges but ends unheld, so it is Ended; a
    // release followed by a new press ends held and is Began.
    if (in.up_ && !in.held_)
        t.phase = TouchPhase::Ended;
    else if (in.down_)
        t.phase = TouchPhase::Began;
    else if (t.deltaPosition != glm::vec2(0.0f))
        t.phase = TouchPhase::Moved;
    else
        t.phase = TouchPhase::Stationary;
    return t;
}

bool Input::multiTouchEnabled() {
    return Engine::Get().app().multiTouchEnabled;
}

void Input::SetMultiTouchEnabled(bool enabled) {
    Engine::Get().SetMultiTouchEnabled(enabled);
}

void Input::InjectPointerDown(glm::vec2 position) {
    Current().Queue(PointerAction::Down, position);
}

void Input::InjectPointerMove(glm::vec2 position) {
    Current().Queue(PointerAction::Move, position);
}

void Input::InjectPointerUp(glm::vec2 position) {
    Current().Queue(PointerAction::Up, position);
}

void Input::InjectTap(glm::vec2 position) {
    Input& in = Current();
    in.Queue(PointerAction::Down, position);
    in.Queue(PointerAction::Up, position);
}

void Input::Queue(PointerAction action, glm::vec2 position) {
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) {
        Log::Warning(fmt::format("Input: a pointer event at a non-finite position ({}, {}) was dropped",
                                 position.x, position.y));
        return;
    }
    queued_.push_back({action, position});
}

void Input::Apply() {
    frame_.clear();
    down_ = false;
    up_ = false;
    // Saved before the replay, so the delta spans the whole frame: from x 0 through moves to 10
    // and 30 it is 30.
    previousPosition_ = position_;
    for (PointerInputEvent e : queued_) {
        // A second press while held, or a release while up, is only a move: the event system then
        // always sees down and up in pairs.
        if (e.action == PointerAction::Down) {
            if (held_)
                e.action = PointerAction::Move;
            else
                down_ = held_ = true;
        } else if (e.action == PointerAction::Up) {
            if (!held_)
                e.action = PointerAction::Move;
            else {
                up_ = true;
                held_ = false;
            }
        }
        position_ = e.position;
        // Merging stops at a press or release, so Down, Move, Move, Up leaves three events. A Down
        // or Up demoted above merges like any other move.
        if (e.action == PointerAction::Move && !frame_.empty() && frame_.back().action == PointerAction::Move)
            frame_.back().position = e.position;
        else
            frame_.push_back(e);
    }
    queued_.clear();
}

}  // namespace eng
