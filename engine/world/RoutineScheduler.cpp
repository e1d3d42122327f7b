/*
 * Runs coroutines as frame-driven routines. A start puts the coroutine in a record and runs its
 * first step at once; later steps come from Resume when the wait stored in the record is due.
 * Within a step, the await_transform overloads turn the awaited value into a wait kind, and the
 * awaiter reports it through OnWait. Nested routines share the outermost one's record, whose
 * current handle points at the innermost coroutine. Ending a routine destroys its frame but leaves
 * the record in its slot until Compact, so walks by index keep their place.
 */
#include "engine/world/RoutineScheduler.h"

#include <exception>
#include <utility>

#include <fmt/format.h>

#include "engine/core/BlockCache.h"
#include "engine/core/Log.h"
#include "engine/world/Engine.h"

namespace eng {
namespace {

// Game-time sums drift by a few ulps over many frames; a wait due "now" must not slip a frame.
constexpr double kTimeEpsilon = 1e-7;
// Records kept for reuse at most (a burst beyond it frees the rest).
constexpr size_t kMaxSpareRecords = 4096;

}  // namespace

RoutineScheduler::RoutineScheduler(Engine& engine) : engine_(engine) {}

RoutineScheduler::~RoutineScheduler() {
    Clear();
}

void RoutineScheduler::Clear() {
    // By index, each frame taken out of its record before it goes: a frame's destructors may stop or
    // start routines.
    for (size_t i = 0; i < routines_.size(); ++i) {
        // The loop reads size() on each pass, so a routine started by a destructor is appended and
        // torn down too.
        RoutineState* r = routines_[i].get();
        if (!r) continue;
        // Marked before the frame goes, so that a Stop reached from its destructors finds nothing
        // left to do.
        r->stopped = true;
        if (auto h = std::exchange(r->root, {})) h.destroy();
    }
    routines_.clear();
}

// Takes the frame over from the routine and links record and promise both ways; the promise's link
// is how a wait finds its record. The caller fills in any owner before it runs the first step.
RoutineState& RoutineScheduler::NewRecord(std::string name, Routine routine) {
    std::unique_ptr<RoutineState> state;
    if (!spare_.empty()) {
        state = std::move(spare_.back());
        spare_.pop_back();
    } else {
        state = std::make_unique<RoutineState>();
    }
    RoutineState* r = state.get();
    r->scheduler = this;
    // Ids count up from 1 and are not reused, so an old handle matches nothing once its record
    // serves another routine.
    r->id = nextId_++;
    r->name = std::move(name);
    r->root = routine.Release();
    r->root.promise().state = r;
    r->current = r->root;
    routines_.push_back(std::move(state));
    return *r;
}

RoutineHandle RoutineScheduler::StartFor(Component& owner, std::string name, Routine routine) {
    if (!routine.Valid()) return {};
    GameObject& go = owner.gameObject();
    if (!go.activeInHierarchy() || go.IsTemplate()) {
        Log::Error(fmt::format("Routine '{}' could not be started because the object '{}' is inactive", name,
                               go.Name()));
        return {};
    }
    RoutineState& r = NewRecord(std::move(name), std::move(routine));
    r.owner = owner.Id();
    r.ownerObject = go.Id();
    // Counted before the first step, because a routine that ends within that step is dropped there
    // and takes the count down again.
    ++go.routineCount_;
    // Taken before the step, so nothing is read from the record after the routine's code has run.
    // The handle returned may name a routine that has already ended.
    RoutineHandle handle{r.id};
    RunStep(r);
    return handle;
}

RoutineHandle RoutineScheduler::StartTask(Routine routine, std::string name) {
    if (!routine.Valid()) return {};
    RoutineState& r = NewRecord(std::move(name), std::move(routine));
    RoutineHandle handle{r.id};
    RunStep(r);
    return handle;
}

// Resumes the innermost coroutine until it suspends or ends. The old wait is wiped first, so
// whatever the record holds afterwards was set by this step.
void RoutineScheduler::RunStep(RoutineState& r) {
    r.wait = WaitKind::None;
    r.until = nullptr;
    // While this is set, StopRecord only marks the record, since a frame must not be destroyed
    // while it executes, and Resume passes over it.
    r.running = true;
    r.current.resume();
    r.running = false;
    // True only once the outermost body has ended. An error from a nested routine arrives here if
    // no parent caught it on the way up.
    if (r.root.done()) {
        if (auto e = r.root.promise().error) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                Engine::LogException("routine '" + r.name + "'", ex.what());
            } catch (...) {
                Engine::LogException("routine '" + r.name + "'", "unknown exception");
            }
        }
        r.finished = true;
    }
    // Finished, or stopped while it ran (by itself or by what it called).
    if (r.finished || r.stopped) DropRecord(r);
}

void RoutineScheduler::StopRecord(RoutineState& r) {
    r.stopped = true;
    if (!r.running) DropRecord(r);
}

void RoutineScheduler::DropRecord(RoutineState& r) {
    // An empty root means the frame has already been dropped, so the object's routine count is not
    // lowered twice.
    if (!r.root) return;
    // Out of the record before destroying: the frame's destructors may stop routines themselves.
    std::exchange(r.root, {}).destroy();
    if (r.ownerObject.generation)
        if (auto* go = static_cast<GameObject*>(Object::Resolve(r.ownerObject))) --go->routineCount_;
    holes_ = true;
}

void RoutineScheduler::OnWait(RoutineState& state, WaitKind kind, double value) {
    const TimeState& time = engine_.time();
    state.wait = kind;
    state.waitFrame = time.frameCount;
    // At time 12.5 a wait of 2 seconds gives 14.5. A wait of zero is due by time at once, but
    // waitFrame still holds it until a later frame.
    if (kind == WaitKind::GameTime) state.wakeAt = time.time + value;
    if (kind == WaitKind::RealTime) state.wakeAt = time.unscaledTime + value;
}

void RoutineScheduler::Resume(WaitKind kind) {
    const TimeState& time = engine_.time();
    // Fixed up front: a routine started by a step below is not visited in this walk.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState* r = routines_[i].get();
        if (!r || r->finished || r->stopped || r->running || !r->root) continue;
        bool due = false;
        switch (kind) {
            case WaitKind::NextFrame:
                // A wait made in frame 7 passes this test from frame 8 on, so a predicate is also
                // first called a frame after its wait began.
                if (r->waitFrame >= time.frameCount) break;
                if (r->wait == WaitKind::NextFrame) due = true;
                if (r->wait == WaitKind::Until) {
                    bool done = false;
                    engine_.Guard("wait condition", [&] { done = !r->until || r->until(); });
                    due = done;
                }
                break;
            case WaitKind::GameTime:
                // With wakeAt 3.0, a summed time of 2.99999995 is enough, as the gap of 5e-8 lies
                // within kTimeEpsilon.
                due = r->wait == WaitKind::GameTime && r->waitFrame < time.frameCount &&
                      time.time + kTimeEpsilon >= r->wakeAt;
                break;
            case WaitKind::RealTime:
                due = r->wait == WaitKind::RealTime && r->waitFrame < time.frameCount &&
                      time.unscaledTime + kTimeEpsilon >= r->wakeAt;
                break;
            // No frame test here: a wait made earlier in the frame ends in the same frame. A
            // routine that waits for the frame's end again during this walk has been passed
            // already and stays for the next call.
            case WaitKind::EndOfFrame: due = r->wait == WaitKind::EndOfFrame; break;
            default: break;
        }
        // Tested again because the predicate just called may have stopped this routine.
        if (!due || r->stopped) continue;
        RunStep(*r);
    }
}

void RoutineScheduler::StopOnObject(ObjectId object) {
    // By index over the records present now: stopping runs frame destructors, which may start more.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState* r = routines_[i].get();
        if (r && r->ownerObject == object && !r->stopped && !r->finished) StopRecord(*r);
    }
}

void RoutineScheduler::StopOf(const Component& owner, const std::string* name) {
    const ObjectId id = owner.Id();
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState* r = routines_[i].get();
        if (!r || r->owner != id || r->stopped || r->finished) continue;
        if (name && r->name != *name) continue;
        StopRecord(*r);
    }
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!handle) return;
    for (size_t i = 0; i < routines_.size(); ++i) {
        RoutineState* r = routines_[i].get();
        if (!r || r->id != handle.id) continue;
        if (!r->stopped && !r->finished) StopRecord(*r);
        return;
    }
}

// A suspended routine counts as running here, unlike RoutineState::running, which is set only
// during a step.
bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    for (auto& r : routines_)
        if (r && r->id == handle.id) return !r->stopped && !r->finished;
    return false;
}

size_t RoutineScheduler::Count() const {
    size_t n = 0;
    for (auto& r : routines_)
        if (r && !r->stopped && !r->finished) ++n;
    return n;
}

size_t RoutineScheduler::CountOf(const Component& owner, std::string_view name) const {
    const ObjectId id = owner.Id();
    size_t n = 0;
    for (auto& r : routines_)
        if (r && r->owner == id && r->name == name && !r->stopped && !r->finished) ++n;
    return n;
}

// Slides live records down over ended ones, keeping their start order, then cuts the tail: live,
// ended, live becomes two live records and one spare. Slots change, so this must not run inside a
// walk over routines_.
void RoutineScheduler::Compact() {
    if (!holes_) return;
    size_t kept = 0;
    for (size_t i = 0; i < routines_.size(); ++i) {
        std::unique_ptr<RoutineState>& r = routines_[i];
        if (r && r->root) {
            if (kept != i) routines_[kept] = std::move(r);
            ++kept;
        } else if (r && spare_.size() < kMaxSpareRecords) {
            *r = RoutineState{};
            spare_.push_back(std::move(r));
        }
    }
    routines_.resize(kept);
    holes_ = false;
}

// ---------------------------------------------------------------------------------------------------
// Routine promise glue

void* Routine::promise_type::operator new(std::size_t size) {
    return blocks::Allocate(size);
}

void Routine::promise_type::operator delete(void* frame, std::size_t size) noexcept {
    blocks::Free(frame, size);
}

// A nested routine that ends passes control straight to its parent within the same step. The
// outermost has no continuation, and the noop coroutine returns control to RunStep.
std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.continuation) {
        // Set before the parent runs, or the record would still point at the finished child.
        if (p.state) p.state->current = p.continuation;
        return p.continuation;
    }
    return std::noop_coroutine();
}

void Routine::promise_type::WaitAwaiter::await_suspend(Handle h) noexcept {
    RoutineState* s = promise->state;
    if (!s) return;
    s->current = h;
    s->scheduler->OnWait(*s, static_cast<WaitKind>(kind), value);
}

// The child inherits the parent's record, which is how a wait at any depth reaches the scheduler.
// Returning the child's handle starts it at once, inside the parent's step.
std::coroutine_handle<> Routine::promise_type::NestedAwaiter::await_suspend(Handle parent) noexcept {
    promise_type& cp = child.promise();
    cp.state = parent.promise().state;
    cp.continuation = parent;
    if (cp.state) cp.state->current = child;
    return child;
}

// Runs in the parent after the child has ended, and throws the child's error at the co_await,
// where the parent can catch it.
void Routine::promise_type::NestedAwaiter::await_resume() {
    if (child && child.promise().error) std::rethrow_exception(child.promise().error);
}

void Routine::promise_type::HoldPredicate(std::function<bool()> predicate) {
    // Straight into the record: the awaiter stays a plain value, and the predicate lives in one place
    // for as long as the wait does.
    if (state) state->until = std::move(predicate);
}

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(const NextFrame&) {
    return {this, static_cast<int>(WaitKind::NextFrame), 0};
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(const WaitForSeconds& w) {
    return {this, static_cast<int>(WaitKind::GameTime), w.seconds};
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(const WaitForSeconds* w) {
    return {this, static_cast<int>(WaitKind::GameTime), w ? w->seconds : 0.0};
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(const WaitForSecondsRealtime& w) {
    return {this, static_cast<int>(WaitKind::RealTime), w.seconds};
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(const WaitForEndOfFrame&) {
    return {this, static_cast<int>(WaitKind::EndOfFrame), 0};
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitUntil&& w) {
    HoldPredicate(std::move(w.done));
    return {this, static_cast<int>(WaitKind::Until), 0};
}
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(const WaitUntil& w) {
    HoldPredicate(w.done);
    return {this, static_cast<int>(WaitKind::Until), 0};
}
// The predicate holds only a reference, so the operation must outlive the wait. A failed load is
// done as well and ends the wait.
Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(AsyncOperation& op) {
    HoldPredicate([&op] { return op.isDone(); });
    return {this, static_cast<int>(WaitKind::Until), 0};
}
Routine::promise_type::NestedAwaiter Routine::promise_type::await_transform(Routine&& child) {
    return NestedAwaiter{child.Release()};
}

}  // namespace eng
