#pragma once
#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>

#include "engine/core/Object.h"

namespace eng {

struct RoutineState;
class AsyncOperation;

// Waits a routine can co_await. Each says which clock it counts.
struct NextFrame {};     // resumes in the next frame's routine pass
struct WaitForSeconds {  // game time: stands still at time scale 0
    float seconds = 0;
};
struct WaitForSecondsRealtime {  // real time: goes on at time scale 0
    float seconds = 0;
};
struct WaitForEndOfFrame {};  // resumes at the end of the current frame

// Resumes once `done` returns true; checked once per frame with the next-frame waits.
//
// A predicate that owns what it captures (a lambda capturing a string, a vector, a shared_ptr or a
// future by value) must not be written inside the co_await expression: g++ 12 copies such a temporary
// bitwise within the coroutine and destroys both copies. Such a predicate is refused when it comes as
// a temporary; pass the test and its arguments instead, which are bound into the predicate here,
// outside the coroutine:
//     co_await WaitUntil(&IsReady, task);            // IsReady(const Task&), `task` copied once
//     co_await WaitUntil([](const Op& o) { return o.done(); }, op);
// or name the predicate first and pass the name (it is copied). Predicates that own nothing (capturing
// pointers or references only) may be written inline: `co_await WaitUntil{[&flag] { return flag; }}`.
struct WaitUntil {
    template <class F>
    requires std::is_invocable_r_v<bool, F&> WaitUntil(F&& predicate) : done(std::forward<F>(predicate)) {
        static_assert(
            std::is_lvalue_reference_v<F> || std::is_trivially_destructible_v<std::remove_cvref_t<F>>,
            "a predicate that owns its captures cannot be written inside co_await (g++ 12 destroys "
            "it twice): write WaitUntil(test, args...) or name the predicate first");
    }
    // `test(args...)`, with the arguments copied into the predicate.
    template <class F, class... A>
    requires(sizeof...(A) > 0 && std::is_invocable_r_v<bool, const F&, const A&...>)
        WaitUntil(F test, const A&... args)
        : done([test = std::move(test), ... args = args] { return static_cast<bool>(test(args...)); }) {
        static_assert(std::is_trivially_destructible_v<F>,
                      "the test owns nothing: pass what it needs as arguments");
    }

    std::function<bool()> done;
};

// A routine: a C++20 coroutine run by the engine. Returned by coroutine functions
// (`Routine Fly() { co_await NextFrame{}; ... }`); hand it to Component::StartRoutine, to
// Engine::StartTask, or co_await it inside another routine (the caller resumes when it ends).
// A Routine that is never started is destroyed unrun.
class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        // Coroutine frames come from the block cache (core/BlockCache.h), so starting routines in a
        // steady stream (pooled lifetimes, volleys) allocates nothing once it is warm.
        static void* operator new(std::size_t size);
        static void operator delete(void* frame, std::size_t size) noexcept;

        RoutineState* state = nullptr;         // the scheduler's record of the outermost routine
        std::coroutine_handle<> continuation;  // the routine that awaits this one, if any
        std::exception_ptr error;

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        // A plain value: a wait's predicate goes straight into the scheduler's record (HoldPredicate),
        // so nothing the awaiter holds can be copied or destroyed twice.
        struct WaitAwaiter {
            promise_type* promise;
            int kind;
            double value;
            bool await_ready() const noexcept { return false; }
            void await_suspend(Handle) noexcept;
            void await_resume() const noexcept {}
        };
        struct NestedAwaiter {
            Handle child;
            ~NestedAwaiter() {
                if (child) child.destroy();
            }
            bool await_ready() const noexcept { return !child || child.done(); }
            std::coroutine_handle<> await_suspend(Handle parent) noexcept;
            void await_resume();
        };

        // The waits are taken by reference: a wait written inline (`co_await WaitUntil{[p] {...}}`)
        // is never copied into a parameter, which some compilers get wrong for coroutine temporaries.
        WaitAwaiter await_transform(const NextFrame&);
        WaitAwaiter await_transform(const WaitForSeconds& w);
        WaitAwaiter await_transform(const WaitForSecondsRealtime& w);
        WaitAwaiter await_transform(const WaitForEndOfFrame&);
        WaitAwaiter await_transform(WaitUntil&& w);
        WaitAwaiter await_transform(const WaitUntil& w);
        // A shared wait object (one object serves any number of routines).
        WaitAwaiter await_transform(const WaitForSeconds* w);
        // Waits until the operation is done (checked once per frame); `op` must outlive the wait.
        WaitAwaiter await_transform(AsyncOperation& op);
        NestedAwaiter await_transform(Routine&& child);

    private:
        void HoldPredicate(std::function<bool()> predicate);
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    bool Valid() const { return static_cast<bool>(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

private:
    explicit Routine(Handle h) : handle_(h) {}
    Handle handle_;
};

// Identifies one started routine; 0 is "none".
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace eng
