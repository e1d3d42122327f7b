#pragma once
#include <functional>
#include <string>

#include "engine/core/Object.h"
#include "engine/world/Routine.h"

namespace eng {

class RoutineScheduler;

// What a suspended routine waits for.
enum class WaitKind : int { None = -1, NextFrame = 0, GameTime = 1, RealTime = 2, EndOfFrame = 3, Until = 4 };

// The scheduler's record of one started routine (the outermost coroutine and the one to resume).
struct RoutineState {
    RoutineScheduler* scheduler = nullptr;
    uint64_t id = 0;
    std::string name;
    ObjectId owner;        // the component; none for a task
    ObjectId ownerObject;  // the owner's game object
    Routine::Handle root;
    std::coroutine_handle<> current;
    WaitKind wait = WaitKind::None;
    int64_t waitFrame = 0;
    double wakeAt = 0;
    std::function<bool()> until;
    bool running = false;
    bool stopped = false;
    bool finished = false;
};

}  // namespace eng
