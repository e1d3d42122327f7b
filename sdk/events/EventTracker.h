#pragma once
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace Vellumark {

// An event's string parameters: name and value, in insertion order (the order they are sent in).
using EventParameters = std::vector<std::pair<std::string, std::string>>;

// The SDK's reporter of the game's events to the analytics SDK, and of stage milestones to the
// attribution SDK. It starts itself before the first scene loads (AfterAssembliesLoaded, a start hook
// that RegisterSdk installs): it asks the analytics SDK to check its dependencies and sends analytics
// events only once that check has answered Available. Until then, and for the whole run when the check
// fails, analytics events are dropped silently (never queued); the attribution milestones never wait.
// The event operations run on the main thread and report nothing to their caller.
class EventTracker {
public:
    // A cleared stage. For 10, 20 and 30 first sends the attribution event "Stage_10" ("Stage_20",
    // "Stage_30"), ready or not; then, when ready, the analytics event "Clear" with one parameter named
    // `stageName` whose value is StageValue(stageNum, stageName).
    static void ClearStage(int stageNum, const std::string& stageName);
    // A started stage: when ready, the analytics event "Try" with the parameter of ClearStage. No
    // attribution event.
    static void TryStage(int stageNum, const std::string& stageName);
    // Any other event: when ready, `eventName` without parameters when `parameters` is nothing, else with
    // one string parameter per entry, in the entries' order (an empty list sends none).
    static void LogCustomEvent(const std::string& eventName,
                               const std::optional<EventParameters>& parameters);

    // The start hook: not ready, then Initialize.
    static void AfterAssembliesLoaded();
    // Starts the dependency check. Its answer arrives on the analytics SDK's worker thread: Available
    // stores the default app, marks the tracker ready and sends the app-open event (OnFirebaseInitialized);
    // any other status writes CorvessaLogger::Error("Could not resolve all Firebase dependencies: " + the
    // status's name) and the tracker stays not ready.
    static void Initialize();
    // Marks the tracker ready and sends the analytics SDK's app-open event (the check's worker calls it).
    static void OnFirebaseInitialized();
    // Whether analytics events are sent now (an atomic read: a change made on the check's worker may be
    // seen one call late).
    static bool IsReady();

    // "<stageName> <stageNum>" with the number written with at least three digits, zero-padded after
    // the sign: (7, "Stage") -> "Stage 007", 1234 -> "Stage 1234", -5 -> "Stage -005".
    static std::string StageValue(int stageNum, const std::string& stageName);
    // The number as ZeroPadded writes it: at least `digits` digits after a leading '-' (INT_MIN too).
    static std::string ZeroPadded(int value, int digits);
};

}  // namespace Vellumark
