#pragma once
#include <cstdint>

// Stand-in for the ad mediation SDK (interstitial, rewarded and banner ad units). For now only the types
// that the SDK's settings store; the ad units, their events and their scripted answers come with the ad
// types (journal channel "mediation", see StandIns.h).
namespace svc {

// Where the mediation SDK places a banner on the screen; stored as a 32-bit value in settings.
enum class BannerPosition : int32_t {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    Centered = 3,
    CenterLeft = 4,
    CenterRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
};

}  // namespace svc
