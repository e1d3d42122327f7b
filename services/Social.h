#pragma once
#include <functional>

// Stand-in for the social SDK: whether it has started, its start with a completion callback, and the
// app-activation event. Recorded in the journal (channel "social", see StandIns.h):
//   {"call": "IsInitialized", "result": false}, {"call": "Init"}, {"answer": "Init", "result":
//   "Initialized" | "NotInitialized"}, {"call": "ActivateApp"}
// and, for a call that fails, "error": the failure's text.
//
// Answers: operation "Init": "Initialized" (default) or "NotInitialized" (the SDK reports itself not
// started when its callback runs). The callback runs on the main thread at the next frame
// (Engine::Post). SetFailing makes Init and ActivateApp throw, as the SDK's own errors do.
namespace svc {

class Social {
public:
    static constexpr const char* kInitCall = "Init";

    static bool IsInitialized();
    // Starts the SDK; `onInitComplete` runs once the answer arrives (none: nothing runs).
    static void Init(std::function<void()> onInitComplete);
    static void ActivateApp();

    // --- what tests see or set ---------------------------------------------------------------------
    // Marks the SDK started (as after an earlier start in the same process).
    static void SetInitialized(bool initialized);
    // From now on Init and ActivateApp throw std::runtime_error (until turned off).
    static void SetFailing(bool failing);

    // A new process: not started, not failing (StandIns::ResetAll calls it).
    static void Reset();
};

}  // namespace svc
