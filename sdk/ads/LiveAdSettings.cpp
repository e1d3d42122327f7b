/*
 * Looks up the ad settings and the engine clock afresh on each call, with fallbacks for a missing
 * asset or engine.
 */
#include "sdk/ads/LiveAdSettings.h"

#include "engine/world/Engine.h"
#include "sdk/CorvessaSettings.h"
#include "sdk/ads/AdSettings.h"

namespace Vellumark {

AdSettings* LiveAdSettings() {
    return CorvessaSettings::CurrentAdSettings();
}

const AdSettings& LiveAdSettingsOrDefaults() {
    // Lives as long as the process, so the returned reference stays valid.
    static const AdSettings kDefaults;
    const AdSettings* live = LiveAdSettings();
    return live ? *live : kDefaults;
}

float RealTimeNow() {
    eng::Engine* engine = eng::Engine::Current();
    return engine ? static_cast<float>(engine->time().unscaledTime) : 0.0f;
}

}  // namespace Vellumark
