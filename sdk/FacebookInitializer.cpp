/*
 * Brings up the social SDK in one of two ways: direct activation when it is already running, or a
 * start whose callback activates the app later. Exceptions from the first call are logged and
 * swallowed.
 */
#include "sdk/FacebookInitializer.h"

#include <exception>

#include "engine/world/Engine.h"
#include "sdk/CorvessaLogger.h"
#include "services/Social.h"

namespace Vellumark {

void FacebookInitializer::Initialize() {
    try {
        if (svc::Social::IsInitialized())
            svc::Social::ActivateApp();
        else
            svc::Social::Init(&FacebookInitializer::OnFBInitialization);
    } catch (const std::exception& e) {
        eng::Engine::LogException("FacebookInitializer.Initialize", e.what());
        CorvessaLogger::Warn("Failed to initialize Facebook SDK");
    }
}

void FacebookInitializer::OnFBInitialization() {
    // The callback carries no result, so the state is asked again.
    if (svc::Social::IsInitialized())
        svc::Social::ActivateApp();
    else
        CorvessaLogger::Warn("Failed to Initialize the Facebook SDK");
}

}  // namespace Vellumark
