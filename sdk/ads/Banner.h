#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "sdk/ads/AdTypeBase.h"
#include "services/Mediation.h"

namespace Vellumark {

// The banner ad: the mediation SDK's banner of the current banner id, made at bannerPosition after a
// header-bidding pre-bid when one is configured, shown at once when showBannerOnLoad is on. A failed
// load at level Default makes the facade move the banner to Backup (a new object); at Backup it is
// only logged. The current id is read from the ad settings at every use.
class Banner final : public AdTypeBase, public std::enable_shared_from_this<Banner> {
public:
    // Makes the object: "Createing Banner Ad", the load-failed subscription, then the pre-bid ("Loading
    // APS Banner", a 320 x 50 bid) or the banner at once.
    static std::shared_ptr<Banner> Create();

    // Always true.
    bool IsReady() override;
    // "Show Banner", the banner shown, the displayed flag set; true.
    bool Show() override;
    // "Hide Banner", the banner hidden, the flag cleared.
    void Hide();
    // The last show or hide request, not what the screen shows.
    bool IsDisplayed() const { return _isBannerDisplayed; }
    // The handler removed, "Disposing Banner Ad", Hide, then the banner of the current id destroyed. A
    // bid answer that comes afterwards makes and shows nothing.
    void Dispose() override;

    bool IsDisposed() const { return disposed_; }

private:
    Banner();
    void Start();
    void CreateBannerView();
    void OnLoadFailed(const std::string& id, const svc::MediationErrorInfo& error);
    std::string Key() const;

    bool _isBannerDisplayed = false;
    bool disposed_ = false;
    uint64_t serial_;
};

}  // namespace Vellumark
