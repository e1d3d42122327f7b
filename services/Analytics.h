#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Stand-in for the analytics SDK: a dependency check answered on a worker thread (as the real SDK's
// continuation is), the default app, events with an ordered list of string parameters and the standard
// app-open event. Nothing is sent anywhere; every call and answer is recorded in the journal (channel
// "analytics", see StandIns.h):
//   {"call": "CheckAndFixDependencies"}
//   {"answer": "CheckAndFixDependencies", "status": "Available"}   (recorded on the worker thread)
//   {"call": "DefaultInstance"}
//   {"call": "LogEvent", "name": "Clear", "parameters": [["Stage", "Stage 005"]]}
// The check's status is scripted through StandIns (operation "CheckAndFixDependencies", answers by
// DependencyStatusName); the default is Available.
namespace svc {

// The dependency check's answer.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdateRequired,
    UnavailableOther,
};

// The status's name as logs, the journal and scripts write it ("Available", "UnavailableMissing", ...).
const char* DependencyStatusName(DependencyStatus status);
// The status of a name; nullopt for an unknown name.
std::optional<DependencyStatus> DependencyStatusFromName(std::string_view name);

// The SDK's default app object (a handle; nothing reads its contents).
struct AnalyticsApp {
    uint64_t id = 0;
    std::string name;
    bool valid() const { return id != 0; }
};

// One event parameter: a name and a string value.
using AnalyticsParameter = std::pair<std::string, std::string>;

class Analytics {
public:
    // The operation's name in the journal and in scripts.
    static constexpr const char* kCheckCall = "CheckAndFixDependencies";
    // The SDK's own name of the standard app-open event.
    static constexpr const char* kAppOpenEvent = "app_open";

    // Starts the dependency check. `continuation` runs exactly once, on a worker thread of the stand-in,
    // with the scripted status (Available by default); while the check is held (StandIns::Hold) it runs
    // once the script answers. A continuation that throws is caught and logged on the exception channel.
    static void CheckAndFixDependenciesAsync(std::function<void(DependencyStatus status)> continuation);

    // The default app (recorded). The same handle every time within a process.
    static AnalyticsApp DefaultInstance();

    // Sends an event without parameters (recorded).
    static void LogEvent(std::string_view name);
    // Sends an event with string parameters, in the order given (recorded in that order).
    static void LogEvent(std::string_view name, const std::vector<AnalyticsParameter>& parameters);

    // When on, whoever delivers the check's answer (the check itself, or the Script that answers a held
    // check) waits until the worker's continuation has finished: the answer still runs on a worker
    // thread, but lands at a fixed point of the caller's run. The headless runner turns it on so that a
    // run is the same every time. Off by default and after Reset.
    static void SetWaitForAnswers(bool on);

    // Waits until every worker thread started so far has finished (its continuation included). Call from
    // the main thread, never from a continuation.
    static void WaitForWorkers();
    // Number of checks whose continuation has finished, for tests that poll.
    static int finishedChecks();

    // A new process: waits for the workers, then forgets the count (StandIns::ResetAll calls it).
    static void Reset();
};

}  // namespace svc
