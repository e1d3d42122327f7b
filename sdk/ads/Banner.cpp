/*
 * Takes the banner from creation to teardown: subscribe to load failures, run the optional
 * pre-bid, make the mediation view, show it if the settings ask. Both bid outcomes end in
 * CreateBannerView, so a failed bid delays the banner but does not cancel it. Show, Hide and
 * Dispose reach the view through the id current at that moment, and a load failure may hand
 * control back to the facade, which replaces this object.
 */
#include "sdk/ads/Banner.h"

#include "sdk/CorvessaLogger.h"
#include "sdk/SdkState.h"
#include "sdk/ads/AdSettings.h"
#include "sdk/ads/AdsManager.h"
#include "sdk/ads/LiveAdSettings.h"
#include "sdk/ads/Subscription.h"
#include "services/HeaderBidding.h"

namespace Vellumark {
namespace {

std::string CurrentBannerId() {
    const AdSettings* s = LiveAdSettings();
    return s ? s->bannerAdUnitId() : std::string();
}

}  // namespace

Banner::Banner() : serial_(SdkState::Get().ads.nextAdObject++) {}

// Start is kept out of the constructor because shared_from_this needs a shared_ptr that already
// owns the object.
std::shared_ptr<Banner> Banner::Create() {
    std::shared_ptr<Banner> self(new Banner());
    self->Start();
    return self;
}

std::string Banner::Key() const {
    return SubscriptionKey("Banner", serial_, "LoadFailed");
}

void Banner::Start() {
    CorvessaLogger::Info("Createing Banner Ad");
    // Subscribed before any view is requested, so a failure of the first load is heard.
    SubscribeWeak(svc::Mediation::Events().BannerLoadFailed, Key(), shared_from_this(),
                  &Banner::OnLoadFailed);
    const AdSettings* s = LiveAdSettings();
    if (!s || !s->HasAPSKey(AdType::Banner)) {
        CreateBannerView();
        return;
    }
    CorvessaLogger::Info("Loading APS Banner");
    svc::BidRequest request(svc::BidRequest::Kind::Banner, 320, 50, s->AOS_APS_BN_SlotID);
    // The request holds the banner weakly, so a pending bid does not keep a replaced one alive.
    std::weak_ptr<Banner> weak = shared_from_this();
    request.onSuccess = [weak](const svc::BidResponse& response) {
        std::shared_ptr<Banner> self = weak.lock();
        if (!self || self->IsDisposed()) return;
        // The bid result is attached before the view is made, so that it is in place when the
        // banner is created.
        svc::Mediation::SetBannerLocalExtraParameter(CurrentBannerId(), "amazon_ad_response",
                                                     response.GetResponse());
        self->CreateBannerView();
    };
    request.onFailure = [weak](const svc::BidError& error) {
        std::shared_ptr<Banner> self = weak.lock();
        if (!self || self->IsDisposed()) return;
        svc::Mediation::SetBannerLocalExtraParameter(CurrentBannerId(), "amazon_ad_error",
                                                     error.GetInstance());
        self->CreateBannerView();
    };
    request.LoadAd();
}

void Banner::CreateBannerView() {
    svc::Mediation::CreateBanner(CurrentBannerId(), LiveAdSettingsOrDefaults().bannerPosition);
    // Read after the bid answer, so a change made while the bid was pending still counts.
    if (LiveAdSettingsOrDefaults().showBannerOnLoad) Show();
}

bool Banner::IsReady() {
    return true;
}

bool Banner::Show() {
    CorvessaLogger::Info("Show Banner");
    svc::Mediation::ShowBanner(CurrentBannerId());
    _isBannerDisplayed = true;
    return true;
}

void Banner::Hide() {
    CorvessaLogger::Info("Hide Banner");
    svc::Mediation::HideBanner(CurrentBannerId());
    _isBannerDisplayed = false;
}

void Banner::Dispose() {
    svc::Mediation::Events().BannerLoadFailed.Remove(Key());
    disposed_ = true;
    CorvessaLogger::Info("Disposing Banner Ad");
    Hide();
    // The id is looked up now, so Dispose has to run before a new level is stored; otherwise this
    // would address the successor's banner.
    svc::Mediation::DestroyBanner(CurrentBannerId());
}

void Banner::OnLoadFailed(const std::string&, const svc::MediationErrorInfo& error) {
    CorvessaLogger::Info("Banner ad failed to load with error code: " +
                         svc::MediationErrorCodeText(error.code) + ", and message: " + error.message);
    // The level change disposes of this object, so it stays the last statement.
    if (LiveAdSettingsOrDefaults().bannerAdUnitLevel == AdUnitLevel::Default)
        AdsManager::ChangeAdUnitLevel(AdType::Banner, AdUnitLevel::Backup);
}

}  // namespace Vellumark
