#include "sdk/Sdk.h"

#include "engine/world/Engine.h"
#include "sdk/CorvessaSettings.h"
#include "sdk/SdkState.h"
#include "sdk/ads/AccessData.h"
#include "sdk/events/EventTracker.h"

namespace Vellumark {

void RegisterSdk() {
    static const bool once = [] {
        SdkState::Get();  // made here, so this thread is the SDK's main thread
        CorvessaSettings::RegisterKind();
        AccessPresets::RegisterKind();
        eng::RegisterStartHook(eng::StartPoint::BeforeSceneLoad, &EventTracker::AfterAssembliesLoaded);
        return true;
    }();
    (void)once;
}

}  // namespace Vellumark
