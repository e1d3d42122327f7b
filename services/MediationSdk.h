#pragma once
#include <string>

#include "engine/core/Event.h"

// Stand-in for the ad mediation SDK's own start: the privacy flags, the SDK key, the start and the ready
// event. (The ad units, their events and their revenue are in Mediation.h.) Recorded in the journal on
// the mediation SDK's channel ("mediation", see StandIns.h):
//   {"call": "SetHasUserConsent", "consent": true}, {"call": "SetDoNotSell", "doNotSell": false},
//   {"call": "SetSdkKey", "keyGiven": true}     (never the key itself),
//   {"call": "InitializeSdk"}, {"answer": "InitializeSdk", "result": "Ready"}, {"event": "SdkInitialized"}
//
// Answers: operation "InitializeSdk": "Ready" (default) or "NeverReady" (the SDK never reports ready).
// The ready event is raised on the main thread at the next frame (Engine::Post), or after the ready
// delay (SetReadyDelay; the desktop player's SDK turns ready shortly after its start).
namespace svc {

// What the ready event carries (the program does not read it).
struct MediationSdkConfiguration {
    std::string countryCode = "US";
};

class MediationSdk {
public:
    static constexpr const char* kInitializeCall = "InitializeSdk";

    static void SetHasUserConsent(bool consent);
    static void SetDoNotSell(bool doNotSell);
    // Records only whether a key was given (not empty).
    static void SetSdkKey(const std::string& key);
    // Starts the SDK; the answer decides whether the ready event follows.
    static void InitializeSdk();
    // Whether the SDK has reported ready.
    static bool IsInitialized();
    // Raised on the main thread when the SDK is ready.
    static eng::Event<const MediationSdkConfiguration&>& SdkInitialized();

    // --- what tests and the players see or set ------------------------------------------------------
    // Raises the ready event now, on this thread (a second report, as the SDK may give).
    static void RaiseSdkInitialized();
    static bool HasUserConsent();
    static bool DoNotSell();
    static bool KeyGiven();
    // Real seconds between the start's answer and the ready event (0: the next frame).
    static void SetReadyDelay(double seconds);

    // A new process: no flags, no key, not started, no handlers (the mediation stand-in's reset calls it).
    static void Reset();
};

}  // namespace svc
