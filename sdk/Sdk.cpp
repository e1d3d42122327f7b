/*
 * Wires the SDK into the engine by registering its asset kinds and start hooks. The kinds go in
 * during this call, ahead of the hooks that run later and may load such assets.
 */
#include "sdk/Sdk.h"

#include "engine/world/Engine.h"
#include "sdk/Corvessa.h"
#include "sdk/CorvessaSettings.h"
#include "sdk/HyBidWorkaround.h"
#include "sdk/Keys.h"
#include "sdk/SdkState.h"
#include "sdk/ads/AccessData.h"
#include "sdk/events/EventTracker.h"
#include "sdk/promo/PromoKinds.h"

namespace Vellumark {

void RegisterSdk() {
    // The initializer of a local static runs once, which makes repeated calls harmless.
    static const bool once = [] {
        SdkState::Get();  // made here, so this thread is the SDK's main thread
        CorvessaSettings::RegisterKind();
        AccessPresets::RegisterKind();
        Keys::RegisterKind();
        RegisterPromoKinds();
        eng::RegisterStartHook(eng::StartPoint::BeforeSceneLoad, &EventTracker::AfterAssembliesLoaded);
        eng::RegisterStartHook(eng::StartPoint::BeforeSceneLoad, &HyBidWorkaround::SetOffset);
        eng::RegisterStartHook(eng::StartPoint::AfterSceneLoad, &Corvessa::AfterSceneLoad);
        return true;
    }();
    (void)once;
}

}  // namespace Vellumark
