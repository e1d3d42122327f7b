#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "sdk/ads/AdsState.h"
#include "services/Analytics.h"

namespace Vellumark {

class CorvessaSettings;

// Every piece of the SDK's process-wide state, in one object, so that a test can start "a new process"
// with NewProcess instead of chasing statics. Each SDK class keeps its statics here as members of its
// own (add a member when a class needs one; nothing else holds SDK state).
//
// Threads: everything is main-thread state except the members marked atomic, which the analytics
// dependency check's worker thread reads or writes.
struct SdkState {
    // The thread the SDK treats as the main thread: the one that made this state (RegisterSdk and
    // NewProcess run there).
    std::thread::id mainThread = std::this_thread::get_id();

    // CorvessaSettings: the cached settings asset, set only by a lookup that finds exactly one.
    std::shared_ptr<CorvessaSettings> settingsInstance;
    // CorvessaLogger: the log level of the last main-thread lookup that found settings (Warning, 2,
    // until one does), read by log calls off the main thread or without settings.
    std::atomic<int> cachedLogLevel{2};

    // Retention: whole days since the previous run, -1 until the first read of the process.
    int retentionDays = -1;

    // EventTracker: whether analytics events are sent. False until the dependency check answers
    // Available (written by the check's worker with release, read with acquire); a tracker whose start
    // hook never ran sends nothing.
    std::atomic<bool> analyticsReady{false};
    // The analytics SDK's default app, stored by a successful check (on its worker; nothing reads it).
    svc::AnalyticsApp analyticsApp;

    // AdsManager and the ad types: the format objects, the facade's flags and events, the fullscreen
    // types' shared events.
    AdsState ads;

    // Corvessa: set false when the start-up begins, true once the mediation SDK reported ready; the
    // one-shot ready hook, run and cleared then.
    bool corvessaInitialized = false;
    std::function<void()> onCorvessaInitialized;
    // SingularAdDataSender: the interstitial and rewarded revenue events seen in this process.
    int32_t isCount = 0;
    int32_t rvCount = 0;

    // The current state. Made on first use.
    static SdkState& Get();

    // A new process: finishes every stand-in's worker and forgets every scripted answer
    // (svc::StandIns::ResetAll), then replaces the whole state with a fresh one whose main thread is the
    // caller's. For tests, on the main thread, with no engine frame in progress.
    static void NewProcess();
};

}  // namespace Vellumark
