/*
 * Gives the ad enums fixed texts for log lines and settings files; the returned pointers refer to
 * string literals, so callers never free them.
 */
#include "sdk/ads/AdType.h"

namespace Vellumark {

const char* AdTypeName(AdType type) {
    switch (type) {
        case AdType::Banner: return "Banner";
        case AdType::Interstitial: return "Interstitial";
        case AdType::Rewarded: return "Rewarded";
        case AdType::All: return "All";
    }
    // Reached by flag combinations without a name of their own: Banner | Interstitial gives "3",
    // Rewarded | Interstitial gives "6". A value of 8 or more gives "?", which keeps the index
    // inside the table.
    static const char* const kNumbers[] = {"0", "1", "2", "3", "4", "5", "6", "7"};
    const unsigned v = static_cast<uint8_t>(type);
    return v < 8 ? kNumbers[v] : "?";
}

const char* AdUnitLevelName(AdUnitLevel level) {
    switch (level) {
        case AdUnitLevel::Default: return "Default";
        case AdUnitLevel::Backup: return "Backup";
    }
    return "?";
}

const char* AdInitializationOrderName(AdInitializationOrder order) {
    switch (order) {
        case AdInitializationOrder::Inter_Reward_Banner: return "Inter_Reward_Banner";
        case AdInitializationOrder::Inter_Banner_Reward: return "Inter_Banner_Reward";
        case AdInitializationOrder::Reward_Inter_Banner: return "Reward_Inter_Banner";
        case AdInitializationOrder::Reward_Banner_Inter: return "Reward_Banner_Inter";
        case AdInitializationOrder::Banner_Inter_Reward: return "Banner_Inter_Reward";
        case AdInitializationOrder::Banner_Reward_Inter: return "Banner_Reward_Inter";
    }
    // An enum can hold a value cast from any number, so the switch may match nothing.
    return "";
}

}  // namespace Vellumark
