#pragma once

namespace Vellumark {

// Starts the social SDK, or activates the app when it has started already. Its failures never stop the
// start-up.
class FacebookInitializer {
public:
    // Started: the app-activation event. Otherwise the SDK's start with OnFBInitialization as its
    // completion callback. A call that fails: its text to the engine's exception log, then Warn
    // "Failed to initialize Facebook SDK".
    static void Initialize();
    // The start's callback: started now, the app is activated; otherwise Warn "Failed to Initialize the
    // Facebook SDK".
    static void OnFBInitialization();
};

}  // namespace Vellumark
