#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/render/VideoPlayer.h"

namespace Vellumark {

// One promoted app: its clip, its relative chance of being drawn and its store links.
struct VideoAndUrl {
    std::string name;  // the entry's name in log lines
    std::shared_ptr<eng::VideoClip> videoClip;
    float weight = 1.0f;
    std::string iosUrl;      // kept for the other platform; nothing reads it
    std::string androidUrl;  // the store page the button opens

    const std::string& url() const { return androidUrl; }
    // The part of androidUrl after its first "?id=" (further query parameters included), or none.
    std::optional<std::string> bundleID() const;
};

// The list of promoted apps, a settings asset ("<Name>.settings.json" of kind "CPVideoList", looked up
// by the resource name "VideoList"):
//   {"kind": "CPVideoList", "list": [{"name": "A", "videoClip": "PromoA", "weight": 1,
//                                     "androidUrl": "https://.../details?id=com.a"}]}
class CPVideoList final : public eng::Asset {
public:
    static constexpr const char* kResourceName = "VideoList";

    std::vector<VideoAndUrl> list;

    int count() const { return static_cast<int>(list.size()); }
    VideoAndUrl& operator[](int i) { return list.at(static_cast<size_t>(i)); }
    const VideoAndUrl& operator[](int i) const { return list.at(static_cast<size_t>(i)); }

    // Registers the settings kind "CPVideoList". Idempotent.
    static void RegisterKind();
};

// A float converted to a 32-bit integer by truncation; INT_MIN where the value has no 32-bit integer
// (NaN, either infinity, anything at or beyond 2^31 in size).
int32_t ToInt32OrMin(float value);

// The weight order of two entries: the ceiling of (b.weight - a.weight) in single precision, as a 32-bit
// integer (INT_MIN where unrepresentable). Negative puts a before b, positive b before a.
int32_t CompareByWeight(const VideoAndUrl& a, const VideoAndUrl& b);

// Sorts the entries in place by CompareByWeight (heaviest first when weights differ by 1 or more). An
// insertion sort over the small list: it stays within the list and ends after at most n*(n-1)/2
// comparisons whatever the comparison answers (the order is no strict weak ordering; NaN and
// infinities included). Not stable.
void SortByWeight(std::vector<VideoAndUrl>& list);

}  // namespace Vellumark
