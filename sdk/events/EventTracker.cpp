/*
 * Sends game events to the analytics SDK once its dependency check has passed, and stage
 * milestones to the attribution SDK at any time. AfterAssembliesLoaded lowers the shared ready
 * flag and starts the check, whose callback raises the flag on a worker thread. The logging
 * methods read that flag on each call and drop the analytics event while it is down.
 */
#include "sdk/events/EventTracker.h"

#include <cstdint>

#include <fmt/format.h>

#include "sdk/CorvessaLogger.h"
#include "sdk/SdkState.h"
#include "services/Analytics.h"
#include "services/Attribution.h"

namespace Vellumark {

std::string EventTracker::ZeroPadded(int value, int digits) {
    // Widened first so that the magnitude of INT_MIN fits.
    const int64_t v = value;
    const uint64_t magnitude = v < 0 ? static_cast<uint64_t>(-v) : static_cast<uint64_t>(v);
    // The sign is written apart from the padding so it does not use up a digit: -5 with 3 digits
    // gives "-005", where padding the signed number would give "-05". Longer numbers are not cut.
    return fmt::format("{}{:0{}}", v < 0 ? "-" : "", magnitude, digits);
}

std::string EventTracker::StageValue(int stageNum, const std::string& stageName) {
    return stageName + " " + ZeroPadded(stageNum, 3);
}

bool EventTracker::IsReady() {
    return SdkState::Get().analyticsReady.load(std::memory_order_acquire);
}

void EventTracker::ClearStage(int stageNum, const std::string& stageName) {
    // Placed before the readiness test so that a milestone is not lost while analytics is still
    // starting.
    if (stageNum == 10 || stageNum == 20 || stageNum == 30)
        svc::Attribution::Event(fmt::format("Stage_{}", stageNum));
    if (!IsReady()) return;
    svc::Analytics::LogEvent("Clear", {{stageName, StageValue(stageNum, stageName)}});
}

void EventTracker::TryStage(int stageNum, const std::string& stageName) {
    if (!IsReady()) return;
    svc::Analytics::LogEvent("Try", {{stageName, StageValue(stageNum, stageName)}});
}

void EventTracker::LogCustomEvent(const std::string& eventName,
                                  const std::optional<EventParameters>& parameters) {
    if (!IsReady()) return;
    if (!parameters)
        svc::Analytics::LogEvent(eventName);
    else
        svc::Analytics::LogEvent(eventName, *parameters);
}

void EventTracker::AfterAssembliesLoaded() {
    // Lowered before the check begins; doing it afterwards could overwrite the true set by a fast
    // callback.
    SdkState::Get().analyticsReady.store(false, std::memory_order_release);
    Initialize();
}

void EventTracker::Initialize() {
    svc::Analytics::CheckAndFixDependenciesAsync([](svc::DependencyStatus status) {
        // On the analytics SDK's worker thread.
        if (status == svc::DependencyStatus::Available) {
            // Stored before the flag is raised: the release store pairs with the acquire load in
            // IsReady, so a thread that sees true also sees the app.
            SdkState::Get().analyticsApp = svc::Analytics::DefaultInstance();
            OnFirebaseInitialized();
        } else {
            CorvessaLogger::Error(fmt::format("Could not resolve all Firebase dependencies: {0}",
                                              svc::DependencyStatusName(status)));
        }
    });
}

void EventTracker::OnFirebaseInitialized() {
    SdkState::Get().analyticsReady.store(true, std::memory_order_release);
    svc::Analytics::LogEvent(svc::Analytics::kAppOpenEvent);
}

}  // namespace Vellumark
