#pragma once
#include <cstdint>

// Stand-in for the audio-ad SDK (the audio logo ad). For now only the types that the SDK's settings
// store; the ad unit, its events and its scripted answers come with the audio logo ad (journal channel
// "audio-ad", see StandIns.h).
namespace svc {

// Where the audio-ad SDK anchors its logo on the screen; stored as a 32-bit value in settings.
enum class LogoPosition : int32_t {
    TopLeft = 0,
    TopCenter = 1,
    TopRight = 2,
    CenterLeft = 3,
    Center = 4,
    CenterRight = 5,
    BottomLeft = 6,
    BottomCenter = 7,
    BottomRight = 8,
};

}  // namespace svc
