#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/Event.h"

// Stand-in for the ad mediation SDK: interstitial, rewarded and banner ad units (journal channel
// "mediation", see StandIns.h). Nothing is fetched: every outcome is an answer of the stand-in layer.
//
// Journal:
//   {"call": "LoadInterstitial", "adUnitId": "..."}      also "ignored": "loading" while one is in flight
//   {"answer": "LoadInterstitial", "adUnitId": "...", "result": "Loaded" | "<error-code name>"}
//   {"call": "ShowInterstitial", "adUnitId": "..."}      {"answer": "ShowInterstitial", "result": ...}
//   {"call": "SetInterstitialLocalExtraParameter", "adUnitId": "...", "key": "...", "value": ...}
//   the same for the rewarded ad ("LoadRewarded", "ShowRewarded", ...), and for the banner
//   {"call": "CreateBanner", "adUnitId": "...", "position": "BottomCenter"}, "ShowBanner", "HideBanner",
//   "DestroyBanner", "SetBannerLocalExtraParameter"; {"event": "<event name>", "adUnitId": "..."} for
//   every event raised.
//
// Answers (operation: accepted names, default first):
//   LoadInterstitial, LoadRewarded, CreateBanner: "Loaded", or an error-code name ("NoFill", ...);
//   tests may also answer with a number, a failure with that code (named or not)
//   ShowInterstitial: "Closed" (displayed, revenue paid, hidden), "DisplayFailed"
//   ShowRewarded: "Rewarded" (displayed, revenue paid, reward, hidden), "Closed" (no reward),
//   "DisplayFailed"
// While a show is held (StandIns::Hold) and unanswered, the ad stays open.
//
// Threads: the events are raised on the main thread. An answer, wherever it comes from, is handed to
// the engine's main-thread queue (Engine::Post) and raised there, at the next frame at the earliest;
// with an answer delay (SetAnswerDelay, the desktop player's simulated network) it is raised once that
// much real time has passed.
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
// The member's name ("BottomCenter"), or the number as text.
std::string BannerPositionName(BannerPosition position);

// The SDK's error codes. A failure may carry any other number, which has no name.
enum class MediationErrorCode : int32_t {
    Unspecified = -1,
    NoFill = 204,
    AdLoadFailed = -5001,
    NetworkError = -1000,
    NetworkTimeout = -1001,
    NoNetwork = -1009,
    FullscreenAdAlreadyShowing = -23,
    FullscreenAdNotReady = -24,
};
// The code's member name ("NoFill"), or null for a code without one.
const char* MediationErrorCodeName(int32_t code);
// The member name, or the decimal number for a code without one ("204" never: that is "NoFill").
std::string MediationErrorCodeText(int32_t code);
// Every member name, in declaration order.
std::vector<const char*> MediationErrorCodeNames();
// The code of a member name, or nullopt.
std::optional<int32_t> MediationErrorCodeFromName(std::string_view name);

// What a failure event carries.
struct MediationErrorInfo {
    int32_t code = static_cast<int32_t>(MediationErrorCode::Unspecified);
    std::string message;
};

// What an ad event carries.
struct MediationAdInfo {
    std::string adUnitIdentifier;
    std::string adFormat;  // "INTER", "REWARDED" or "BANNER"
    std::string networkName;
    std::string placement;
    double revenue = 0;
};

// A rewarded ad's reward.
struct MediationReward {
    std::string label;
    int32_t amount = 0;
};

// Every event of the SDK. Handlers run on the main thread.
struct MediationEvents {
    using AdEvent = eng::Event<const std::string&, const MediationAdInfo&>;
    using FailEvent = eng::Event<const std::string&, const MediationErrorInfo&>;
    using DisplayFailEvent =
        eng::Event<const std::string&, const MediationErrorInfo&, const MediationAdInfo&>;
    using RewardEvent = eng::Event<const std::string&, const MediationReward&, const MediationAdInfo&>;

    AdEvent InterstitialLoaded;
    FailEvent InterstitialLoadFailed;
    DisplayFailEvent InterstitialDisplayFailed;
    AdEvent InterstitialDisplayed;
    AdEvent InterstitialHidden;
    AdEvent InterstitialRevenuePaid;

    AdEvent RewardedLoaded;
    FailEvent RewardedLoadFailed;
    DisplayFailEvent RewardedDisplayFailed;
    AdEvent RewardedDisplayed;
    AdEvent RewardedHidden;
    RewardEvent RewardedReceivedReward;
    AdEvent RewardedRevenuePaid;

    AdEvent BannerLoaded;
    FailEvent BannerLoadFailed;
    AdEvent BannerRevenuePaid;

    // Total handlers on every event (for tests of subscriptions).
    size_t HandlerCount() const;
};

class Mediation {
public:
    // --- interstitial -------------------------------------------------------------------------------
    // Loads an ad for the id: the answer (Loaded or an error) raises loaded or load failed. A load while
    // one is in flight for the id is recorded and ignored.
    static void LoadInterstitial(std::string_view adUnitId);
    // Whether an ad is loaded for the id and not shown yet.
    static bool IsInterstitialReady(std::string_view adUnitId);
    // Shows the loaded ad (a show uses it up). Without one: display failed (FullscreenAdNotReady).
    static void ShowInterstitial(std::string_view adUnitId, std::string_view placement = {},
                                 std::string_view customData = {});
    static void SetInterstitialLocalExtraParameter(std::string_view adUnitId, std::string_view key,
                                                   const nlohmann::json& value);

    // --- rewarded -----------------------------------------------------------------------------------
    static void LoadRewarded(std::string_view adUnitId);
    static bool IsRewardedReady(std::string_view adUnitId);
    static void ShowRewarded(std::string_view adUnitId, std::string_view placement = {},
                             std::string_view customData = {});
    static void SetRewardedLocalExtraParameter(std::string_view adUnitId, std::string_view key,
                                               const nlohmann::json& value);

    // --- banner -------------------------------------------------------------------------------------
    // Makes the banner of the id at a position (hidden) and loads it: the answer raises loaded or load
    // failed (code and message).
    static void CreateBanner(std::string_view adUnitId, BannerPosition position);
    static void ShowBanner(std::string_view adUnitId);
    static void HideBanner(std::string_view adUnitId);
    static void DestroyBanner(std::string_view adUnitId);
    static void SetBannerLocalExtraParameter(std::string_view adUnitId, std::string_view key,
                                             const nlohmann::json& value);

    // The SDK's debugger screen (recorded only).
    static void ShowMediationDebugger();

    // The SDK's events.
    static MediationEvents& Events();

    // --- what tests and the players see or set --------------------------------------------------------
    // Marks an id ready (or not) without a load.
    static void SetReady(std::string_view adUnitId, bool ready);
    // A local extra parameter last set for an id (null when none).
    static nlohmann::json LocalExtra(std::string_view adUnitId, std::string_view key);
    // The banner of an id: whether it exists and whether it is shown.
    static bool BannerExists(std::string_view adUnitId);
    static bool BannerShown(std::string_view adUnitId);
    // Real seconds between an answer and its event (0: the next frame). The desktop player sets a short
    // delay, like a network's.
    static void SetAnswerDelay(double seconds);
    // Whether shows and banners are drawn (the desktop player turns it on): a show puts a placeholder
    // over the game (an interstitial with a close button after a countdown; a rewarded ad with a
    // countdown, then its reward, then a close button) and ends with the close; a shown banner is a
    // strip at its position.
    static void SetPresentation(bool on);
    static bool Presentation();

    // A new process: forgets every ad unit, handler and setting (StandIns::ResetAll calls it).
    static void Reset();
};

}  // namespace svc
