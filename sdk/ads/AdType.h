#pragma once
#include <array>
#include <cstdint>

// The ad formats as flags, and the creation orders of the three fullscreen and banner formats.
namespace Vellumark {

// The SDK's ad formats, as flags (a set of formats is their bitwise or). An enum class so that its
// members never meet the ad-type classes of the same names (Banner, Interstitial, Rewarded).
enum class AdType : uint8_t {
    Banner = 1,
    Interstitial = 2,
    Rewarded = 4,
    All = 7,
};

constexpr AdType operator|(AdType a, AdType b) {
    return static_cast<AdType>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
constexpr AdType operator&(AdType a, AdType b) {
    return static_cast<AdType>(static_cast<uint8_t>(a) & static_cast<uint8_t>(b));
}
// Whether every format of `flag` is in `set` (a 0 flag is never set).
constexpr bool HasFlag(AdType set, AdType flag) {
    return static_cast<uint8_t>(flag) != 0 &&
           (static_cast<uint8_t>(set) & static_cast<uint8_t>(flag)) == static_cast<uint8_t>(flag);
}
// The member's name ("Banner", "Interstitial", "Rewarded", "All"); other values as their number, "0" to "7".
const char* AdTypeName(AdType type);

// Which of a format's two ad-unit ids is in use. `Default` holds the backup id and `Backup` the main
// id (see AdSettings::Initialize).
enum class AdUnitLevel : int32_t {
    Default = 0,
    Backup = 1,
};
// "Default" or "Backup"; "?" for any other value.
const char* AdUnitLevelName(AdUnitLevel level);

// The six creation orders of banner, interstitial and rewarded. Each value packs three single-format
// AdType values in 3-bit fields: bits 6..8 the format made first, 3..5 the second, 0..2 the third
// (value = first * 64 + second * 8 + third).
enum class AdInitializationOrder : uint16_t {
    Inter_Reward_Banner = 161,
    Inter_Banner_Reward = 140,
    Reward_Inter_Banner = 273,
    Reward_Banner_Inter = 266,
    Banner_Inter_Reward = 84,
    Banner_Reward_Inter = 98,
};
// The member's name, or "" for a value that is none of the six.
const char* AdInitializationOrderName(AdInitializationOrder order);

// The three formats of an order, first made first: the 3-bit fields as AdType values. A value that is
// not one of the six decodes field by field all the same (a field may then be 0 or a combination).
constexpr std::array<AdType, 3> DecodeAdInitializationOrder(AdInitializationOrder order) {
    const unsigned v = static_cast<uint16_t>(order);
    return {static_cast<AdType>((v >> 6) & 7u), static_cast<AdType>((v >> 3) & 7u),
            static_cast<AdType>(v & 7u)};
}

}  // namespace Vellumark
