#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/Event.h"

namespace eng {
class Canvas;
class GameObject;
class RectTransform;
}  // namespace eng

// Stand-in for the audio-ad SDK (the audio logo ad): its start with an API key and a store id, the start
// events, the privacy flags, the app-pause notification, its dispatcher object and its logo ad units.
// Nothing plays: every call is recorded in the journal (channel "audio-ad", see StandIns.h):
//   {"call": "Initialize", "apiKeyGiven": true, "storeIdGiven": true}     (never the key itself)
//   {"answer": "Initialize", "result": "Finished" | "Failed"}  then the event of that outcome
//   {"call": "SetGdprConsent", "consent": true}, {"call": "SetDoNotSell", "doNotSell": false,
//    "privacyString": "1---"}, {"call": "SetIsChildDirected", "childDirected": false},
//   {"call": "OnApplicationPause", "paused": true}
//   {"call": "CreateAdUnit", "unit": 1, "type": "AudioLogoAd"}, {"call": "SetLogo", "unit": 1, ...},
//   {"call": "LinkLogoToRectTransform", "unit": 1, "position": "TopLeft", "rect": "...", "canvas": "..."
//    | null, "sizing": "Flexible"}, {"call": "ShowAd", "unit": 1}, {"call": "CloseAd", "unit": 1},
//   {"call": "DisposeAd", "unit": 1}, {"event": "Impression", "unit": 1, "placementId": "...", ...}
//
// Answers: operation "Initialize": "Finished" (default) or "Failed"; tests may answer with an object
// {"errorCode": 7, "message": "..."}, a failure with that code and message. The outcome is raised on the
// main thread at the next frame (Engine::Post), or after the answer delay (SetAnswerDelay).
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
// The member's name ("TopLeft"), or the number as text.
std::string LogoPositionName(LogoPosition position);

// The SDK's kinds of ad unit.
enum class AudioAdUnitType { AudioLogoAd, AudioBannerAd };
// "AudioLogoAd", "AudioBannerAd".
const char* AudioAdUnitTypeName(AudioAdUnitType type);

// How a logo linked to a UI rect takes its size: from the rect (flexible) or the SDK's own (fixed).
enum class LogoSizing { Flexible, Fixed };

// What an impression carries. Revenue is the SDK's: per thousand impressions.
struct AudioAdImpression {
    std::string placementId;
    AudioAdUnitType adUnitType = AudioAdUnitType::AudioLogoAd;
    double revenue = 0;
};

// One ad unit of the SDK. Made by AudioAd::CreateAdUnit; after DisposeAd it ignores every call.
class AudioAdUnit {
public:
    explicit AudioAdUnit(AudioAdUnitType type, uint64_t number);

    // Places the logo at a screen position with offsets and a size.
    void SetLogo(LogoPosition position, int32_t offsetX, int32_t offsetY, int32_t size);
    // Links the logo to a UI rect on a canvas (the canvas may be null).
    void LinkLogoToRectTransform(LogoPosition position, const eng::RectTransform* rect,
                                 const eng::Canvas* canvas, LogoSizing sizing);
    // Whether an ad can be shown: the SDK has started and ads are available (SetAdAvailable).
    bool IsAdAvailable() const;
    // Plays the ad (recorded; it counts as shown until CloseAd).
    void ShowAd();
    void CloseAd();
    void DisposeAd();

    // Raised on the main thread for each impression of this unit.
    eng::Event<const AudioAdImpression&> OnImpression;

    uint64_t number() const { return number_; }
    AudioAdUnitType type() const { return type_; }
    bool isShowing() const { return showing_; }
    bool isDisposed() const { return disposed_; }

private:
    AudioAdUnitType type_;
    uint64_t number_;
    bool showing_ = false;
    bool disposed_ = false;
};

class AudioAd {
public:
    static constexpr const char* kInitializeCall = "Initialize";

    // A new ad unit of a kind.
    static std::shared_ptr<AudioAdUnit> CreateAdUnit(AudioAdUnitType type);
    // Starts the SDK; records only whether the key and the store id were given. The outcome (scripted,
    // Finished by default) raises InitializationFinished or InitializationFailed on the main thread.
    static void Initialize(const std::string& apiKey, const std::string& storeId);
    // Whether the start has finished.
    static bool IsInitialized();
    static eng::Event<>& InitializationFinished();
    static eng::Event<int32_t, const std::string&>& InitializationFailed();

    static void SetGdprConsent(bool consent);
    static void SetDoNotSell(bool doNotSell, const std::string& privacyString);
    static void SetIsChildDirected(bool childDirected);
    static void OnApplicationPause(bool paused);

    // The SDK's dispatcher object in the current engine: made on first ask (kept across scene loads),
    // made again when the engine destroyed it.
    static eng::GameObject* DispatcherObject();

    // --- what tests and the players see or set --------------------------------------------------------
    // Whether a started SDK has an ad to show (true by default).
    static void SetAdAvailable(bool available);
    // An impression of a unit (raised at once, on this thread).
    static void RaiseImpression(AudioAdUnit& unit, const std::string& placementId, double revenue);
    // Privacy flags as last set (false, false, "" and false before any call).
    static bool GdprConsent();
    static bool DoNotSell();
    static std::string PrivacyString();
    // Real seconds between the start and its outcome (0: the next frame).
    static void SetAnswerDelay(double seconds);

    // A new process: not started, no handlers, no units, defaults (StandIns::ResetAll calls it).
    static void Reset();
};

}  // namespace svc
