#include "sdk/HyBidWorkaround.h"

#include <exception>
#include <optional>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "services/AndroidBridge.h"

namespace Vellumark {

void HyBidWorkaround::SetOffset() {
    // Both bridge objects live in this scope only, so they are released also when a step throws.
    std::optional<svc::AndroidJavaClass> hyBid;
    std::optional<svc::AndroidJavaObject> offset;
    try {
        hyBid.emplace("net.pubnative.lite.sdk.HyBid");
        offset.emplace("java.lang.Integer", INTERSTITIAL_SKIP_OFFSET);
        hyBid->CallStatic("setHtmlInterstitialSkipOffset", *offset);
        hyBid->CallStatic("setVideoInterstitialSkipOffset", *offset);
        eng::Log::Info(fmt::format("[FIX] Setting HyBid skip offset set to {}s", INTERSTITIAL_SKIP_OFFSET));
    } catch (const std::exception& e) {
        eng::Log::Info(e.what());
    }
}

}  // namespace Vellumark
