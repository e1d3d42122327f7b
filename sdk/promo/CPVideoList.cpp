/*
 * Reads the app id out of a store link, describes the list's settings layout to the engine and
 * orders entries by weight. The sort asks CompareByWeight, which relies on ToInt32OrMin to give a
 * defined answer for differences that no int32_t can hold.
 */
#include "sdk/promo/CPVideoList.h"

#include <cmath>
#include <limits>
#include <utility>

#include "engine/data/SettingsAsset.h"

namespace Vellumark {

std::optional<std::string> VideoAndUrl::bundleID() const {
    static constexpr std::string_view kId = "?id=";
    const size_t at = androidUrl.find(kId);
    if (at == std::string::npos) return std::nullopt;
    return androidUrl.substr(at + kId.size());
}

void CPVideoList::RegisterKind() {
    static const bool once = [] {
        using E = VideoAndUrl;
        const auto entry = eng::Record<E>({
            eng::Member("name", &E::name),
            eng::Member("videoClip", &E::videoClip),
            eng::Member("weight", &E::weight),
            eng::Member("iosUrl", &E::iosUrl),
            eng::Member("androidUrl", &E::androidUrl),
        });
        eng::RegisterSettingsKind<CPVideoList>(
            "CPVideoList",
            eng::Record<CPVideoList>({eng::Member("list", &CPVideoList::list, eng::ListOf(entry))}));
        return true;
    }();
    (void)once;
}

int32_t ToInt32OrMin(float value) {
    // Both bounds are exact in single precision: [-2^31, 2^31).
    constexpr float kLow = -2147483648.0f;
    constexpr float kHigh = 2147483648.0f;
    // The range test is negated so that NaN, for which both comparisons are false, also takes this
    // branch. Casting a float outside the range would be undefined behaviour.
    if (!(value >= kLow && value < kHigh)) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t CompareByWeight(const VideoAndUrl& a, const VideoAndUrl& b) {
    // For weights a = 1, b = 3 the result is 2 and b goes first; for a = 1, b = 0.5 it is
    // ceil(-0.5) = 0, a tie.
    const float diff = b.weight - a.weight;
    return ToInt32OrMin(std::ceil(diff));
}

void SortByWeight(std::vector<VideoAndUrl>& list) {
    for (size_t i = 1; i < list.size(); ++i)
        for (size_t j = i; j > 0 && CompareByWeight(list[j - 1], list[j]) > 0; --j)
            std::swap(list[j - 1], list[j]);
}

}  // namespace Vellumark
