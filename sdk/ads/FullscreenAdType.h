#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/Event.h"
#include "sdk/ads/AdType.h"
#include "sdk/ads/AdTypeBase.h"

namespace Vellumark {

// The common part of the interstitial and the rewarded ad: the first load (after a header-bidding
// pre-bid when one is configured for the format), the plain load, the answer to a failed load (at
// level Default the facade moves the format to Backup and makes a new object; at Backup a delayed
// reload after 25, 50, then 75 s of real time), the reload after a close or a display failure, and the
// two events shared by every fullscreen object.
//
// The current ad-unit id is read from the ad settings at every use; no object stores one. A handler
// reaches the object that exists when the event comes, whatever id the event names.
class FullscreenAdType : public AdTypeBase, public std::enable_shared_from_this<FullscreenAdType> {
public:
    static constexpr int MaxRetryCount = 3;
    static constexpr int RetryInterval = 25;  // seconds

    // Raised just before every fullscreen show, and when a fullscreen ad closes or fails to display.
    // Shared by both formats and every object made later; they survive the objects.
    static eng::Event<>& OnBeforeShow();
    static eng::Event<>& OnAfterShow();

    // Interstitial or Rewarded.
    AdType format() const { return format_; }
    // The retry step, 0 to MaxRetryCount; 0 again after a loaded ad.
    int retryAttempt() const { return _retryAttempt; }
    // Disposed of by the facade: its handlers do nothing any more.
    bool IsDisposed() const { return disposed_; }

    // The format's current ad-unit id: its table's entry at its current level ("" without one).
    static std::string CurrentAdUnitId(AdType format);
    // The mediation SDK's readiness for the format's current id.
    static bool IsReadyFor(AdType format);
    // The plain load: unless an ad of the format's current id is ready, asks the mediation SDK for one.
    static void PlainLoad(AdType format);
    // After `seconds` of real time (game time and its pauses do not stop it) the plain load of the
    // format. It holds the format only: nothing cancels it, and it also runs when the object that
    // started it has been disposed of meanwhile.
    static void StartDelayedReload(AdType format, float seconds);

protected:
    explicit FullscreenAdType(AdType format);

    // Invoke the shared event when it has subscribers.
    void CallOnBeforeShow();
    void CallOnAfterShow();

    // The first load: the pre-bid (with its log line) when the format has an app id and a slot id,
    // else the plain load.
    void FirstLoad(const char* preBidLine);
    // Loaded: the retry step back to 0.
    void HandleLoaded();
    // Load failed: one step up the retry ladder, then the delayed reload or the level change.
    void HandleLoadFailed();
    // Closed or failed to display: the after-show event and the plain load.
    void HandleAfterShow();
    // Asks the mediation SDK to show the format's current id.
    void ShowCurrent();

    // The key of one of this object's handlers.
    std::string Key(std::string_view handler) const;

    int _retryAttempt = 0;
    bool disposed_ = false;

private:
    static void SetLocalExtra(AdType format, const char* key, const nlohmann::json& value);

    AdType format_;
    uint64_t serial_;
};

}  // namespace Vellumark
