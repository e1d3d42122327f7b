#pragma once
#include <functional>
#include <string>

#include "services/MediationSdk.h"

namespace Vellumark {

// The SDK's start-up: it starts itself after the first scene, never called by the game. Main thread.
class Corvessa {
public:
    static constexpr const char* Version = "3.0.22";

    // Whether the mediation SDK has reported ready since the start-up began.
    static bool isInitialized();
    // The one-shot ready hook: run once when the mediation SDK is ready, then cleared (taken and
    // cleared before it runs, so a hook that sets itself again stays set). May be empty.
    static std::function<void()>& onCorvessaInitialized();

    // Start hook, after the first scene's objects were created and before their first frame:
    // isInitialized = false; the banner to the engine's info log (at every SDK log level); then the
    // consent (granted on this platform) and Initialize with it, within this call.
    static void AfterSceneLoad();

    // The banner: a line break, then "================== Corvessa 3.0.22 ==================",
    // "    Log Level: " + the level's name, "    Test Mode: " + True/False, "    Retention: " + days,
    // and 56 "=", one per line.
    static std::string Banner(const std::string& logLevel, bool testMode, int retentionDays);

private:
    static void Initialize(bool consentStatus);
    static void PrepareSettings(bool& consentStatus);
    static void OnMaxSdkInitialized(const svc::MediationSdkConfiguration& configuration);
};

}  // namespace Vellumark
