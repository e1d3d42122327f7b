#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/world/Routine.h"
#include "engine/world/RoutineState.h"

namespace eng {

class Component;
class Engine;

// The engine's routines and tasks: starts them (the first step runs inside the call), resumes them at
// the frame's wait points and stops them. A stopped routine never resumes; its frame is destroyed at
// once, or when the step it is in returns. Records are compacted at the frame's end.
class RoutineScheduler {
public:
    explicit RoutineScheduler(Engine& engine);
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // A routine owned by `owner` (stopped with its object); an error line and no handle when the
    // owner's object is inactive or a template.
    RoutineHandle StartFor(Component& owner, std::string name, Routine routine);
    // A routine owned by the engine.
    RoutineHandle StartTask(Routine routine, std::string name);
    void Stop(RoutineHandle handle);
    // Every routine of `owner`, or only those started under `*name`.
    void StopOf(const Component& owner, const std::string* name);
    // Every routine owned by a component of the object.
    void StopOnObject(ObjectId object);
    bool IsRunning(RoutineHandle handle) const;
    size_t Count() const;
    // Routines that `owner` started under `name` and that have neither finished nor been stopped.
    size_t CountOf(const Component& owner, std::string_view name) const;

    // Resumes every routine whose wait of `kind` is due (the engine calls this at the frame's points).
    void Resume(WaitKind kind);
    // Drops the records of routines that ended (at the frame's end); they are kept for reuse.
    void Compact();
    // Destroys every routine's frame without resuming it (the engine's teardown).
    void Clear();

    // A routine suspends on a wait: `kind` with its seconds (the predicate, if any, is already in the
    // record).
    void OnWait(RoutineState& state, WaitKind kind, double value);

private:
    RoutineState& NewRecord(std::string name, Routine routine);
    void RunStep(RoutineState& r);
    void StopRecord(RoutineState& r);
    void DropRecord(RoutineState& r);

    Engine& engine_;
    std::vector<std::unique_ptr<RoutineState>> routines_;
    // Records of ended routines, cleared, for the next starts: a steady stream of routines makes none.
    std::vector<std::unique_ptr<RoutineState>> spare_;
    uint64_t nextId_ = 1;
    bool holes_ = false;
};

}  // namespace eng
