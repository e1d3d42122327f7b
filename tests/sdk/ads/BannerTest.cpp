// The banner ad: creation with and without the pre-bid, its two kinds of failure, the error-code text,
// disposal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk/ads/AdSettings.h"
#include "sdk/ads/AdsManager.h"
#include "sdk/ads/Banner.h"
#include "services/Mediation.h"
#include "tests/sdk/ads/AdsFixture.h"

namespace {

using Vellumark::AdsManager;
using Vellumark::AdType;
using Vellumark::AdUnitLevel;
using Vellumark::Banner;

// Drives the banner with scripted answers from the mediation and header-bidding services and
// judges it by two records, the calls it made and the lines it logged. A test scripts or holds an
// answer, creates the banner directly or through AdsManager, then steps so that the answer
// arrives. The initialization delay is zero, so the banner exists as soon as
// AdsManager::Initialize returns. Mind the ids: a banner at the Default level uses bn-backup, and
// one at Backup uses bn-main.
class BannerTest : public test::AdsTest {
protected:
    BannerTest() { ads().adInitializationDelay = 0; }
    // The mediation calls about banners, with their id: "CreateBanner bn-main".
    static std::vector<std::string> BannerCalls() {
        // The check for "call" comes first because e is const, and operator[] on a const json must
        // not be given a missing key. Matching on "Banner" also takes in
        // SetBannerLocalExtraParameter, so an empty result means that no bid extra was set either.
        std::vector<std::string> out;
        for (const auto& e : Calls())
            if (e.contains("call") && e["call"].get<std::string>().find("Banner") != std::string::npos)
                out.push_back(e["call"].get<std::string>() + " " + e["adUnitId"].get<std::string>());
        return out;
    }
};

TEST_F(BannerTest, CreationMakesTheBannerAtItsPositionAfterThePreBidWhenOneIsConfigured) {
    struct Case {
        bool preBid;
        std::string bidAnswer;  // "Success" or "Failure"
        bool showOnLoad;
        std::vector<std::string> calls;  // after the bid answered
        std::vector<std::string> lines;
        bool displayed;
    };
    // A failed bid does not stop the banner: it is still created, once the error is stored as a
    // local extra. The lists are compared in order, so in both pre-bid rows the extra has to
    // precede CreateBanner.
    const std::vector<Case> cases{
        {false,
         "",
         true,
         {"CreateBanner bn-main", "ShowBanner bn-main"},
         {"Createing Banner Ad", "Show Banner"},
         true},
        {false, "", false, {"CreateBanner bn-main"}, {"Createing Banner Ad"}, false},
        {true,
         "Success",
         true,
         {"SetBannerLocalExtraParameter bn-main", "CreateBanner bn-main", "ShowBanner bn-main"},
         {"Createing Banner Ad", "Loading APS Banner", "Show Banner"},
         true},
        {true,
         "Failure",
         false,
         {"SetBannerLocalExtraParameter bn-main", "CreateBanner bn-main"},
         {"Createing Banner Ad", "Loading APS Banner"},
         false},
    };
    for (const Case& c : cases) {
        // The lists below are compared whole, so each case needs fresh SDK state, no earlier calls
        // and an empty log.
        Vellumark::SdkState::NewProcess();
        ClearCalls();
        log().Clear();
        // Puts the banner at Backup, hence bn-main in every row.
        InitializeIds(5);
        if (c.preBid) EnableHeaderBidding();
        ads().showBannerOnLoad = c.showOnLoad;
        ads().bannerPosition = svc::BannerPosition::TopCenter;
        if (c.preBid) Answer("RequestBannerBid", c.bidAnswer, svc::Sdk::HeaderBidding);
        // A configured pre-bid is requested from here, so its answer is scripted first; the banner
        // itself is created when that answer arrives in Step.
        auto banner = Banner::Create();
        EXPECT_TRUE(banner->IsReady());  // before anything loaded
        Step();
        const std::string what = std::string(c.preBid ? "pre-bid " + c.bidAnswer : "no pre-bid") +
                                 (c.showOnLoad ? ", shown on load" : "");
        EXPECT_EQ(BannerCalls(), c.calls) << what;
        std::vector<std::string> lines;
        // The header-bidding start line is dropped so that the expected lists hold the banner's
        // own lines.
        for (const auto& l : InfoLines())
            if (l != "Initializing APS") lines.push_back(l);
        EXPECT_EQ(lines, c.lines) << what;
        EXPECT_EQ(banner->IsDisplayed(), c.displayed) << what;
        // This loop would pass with no CreateBanner entry at all; the comparison of BannerCalls
        // above is what proves there is one.
        for (const auto& e : Calls())
            if (e.value("call", "") == "CreateBanner") {
                EXPECT_EQ(e["position"], "TopCenter");
            }
        if (c.preBid) {
            // Without a matching request, bid stays null and the width comparison fails.
            nlohmann::json bid;
            for (const auto& e : Calls(svc::Sdk::HeaderBidding))
                if (e.value("call", "") == "RequestBannerBid") bid = e;
            EXPECT_EQ(bid["width"], 320);
            EXPECT_EQ(bid["height"], 50);
            EXPECT_EQ(bid["slotId"], "aps-bn");
            const char* key = c.bidAnswer == "Success" ? "amazon_ad_response" : "amazon_ad_error";
            EXPECT_TRUE(svc::Mediation::LocalExtra("bn-main", key).is_object()) << what;
        }
        banner->Dispose();
        // Emptied so that no case inherits the app id from the one before it.
        ads().AOS_APS_AppID = "";
    }
}

TEST_F(BannerTest, AFailureAtDefaultMovesTheBannerToBackupAndASecondOnlyLogs) {
    // Answers are used up in order: NoFill meets the creation of bn-backup, and 12345 the later
    // one of bn-main.
    Answer("CreateBanner", "NoFill");
    Answer("CreateBanner", 12345);  // a code the SDK has no name for, as a number
    AdsManager::Initialize(AdType::Banner);
    // Holding the first banner keeps its memory in use, so the inequality below cannot be upset by
    // a reused address.
    auto first = AdsManager::banner();
    Step();
    auto second = AdsManager::banner();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_EQ(ads().bannerAdUnitLevel, AdUnitLevel::Backup);
    // The show goes out with the creation, before the load result is known. The failure then hides
    // and destroys the old banner before its replacement is created.
    EXPECT_EQ(BannerCalls(), (std::vector<std::string>{"CreateBanner bn-backup", "ShowBanner bn-backup",
                                                       "HideBanner bn-backup", "DestroyBanner bn-backup",
                                                       "CreateBanner bn-main", "ShowBanner bn-main"}));
    EXPECT_EQ(Count("[CORVESSA][INFO] Banner ad failed to load with error code: NoFill, and message: No ad "
                    "available to show"),
              1);
    // The second failure arrives in this step. The banner is already at Backup, so it is kept and
    // stays shown.
    Step();
    EXPECT_EQ(AdsManager::banner(), second);
    EXPECT_TRUE(second->IsDisplayed());
    EXPECT_TRUE(svc::Mediation::BannerShown("bn-main"));
    EXPECT_EQ(
        Count("[CORVESSA][INFO] Banner ad failed to load with error code: 12345, and message: Unknown error"),
        1);
}

TEST_F(BannerTest, TheErrorCodeIsWrittenByItsNameOrItsNumber) {
    // Starts at Backup, where a failure leaves the banner in place; at Default the first raise
    // would replace it.
    InitializeIds(5);
    AdsManager::Initialize(AdType::Banner);
    for (const auto& [code, text] : std::vector<std::pair<int32_t, std::string>>{
             {204, "NoFill"}, {-1009, "NoNetwork"}, {-1, "Unspecified"}, {777, "777"}, {-42, "-42"}}) {
        // Raise runs the handlers before it returns, so no step is needed. The five texts differ,
        // so each line counts once although the log is never cleared.
        svc::Mediation::Events().BannerLoadFailed.Raise("bn-main", {code, "m"});
        EXPECT_EQ(
            Count("[CORVESSA][INFO] Banner ad failed to load with error code: " + text + ", and message: m"),
            1)
            << code;
    }
    // At Backup nothing more happens: the same object, no retry.
    EXPECT_EQ(Count(svc::Sdk::Mediation, "CreateBanner"), 1);
}

TEST_F(BannerTest, DisposalRemovesTheHandlerLogsHidesAndDestroysInThatOrder) {
    AdsManager::Initialize(AdType::Banner);
    auto banner = AdsManager::banner();
    // Counted after creation, so it includes the banner's own handler; disposal has to bring it
    // down by exactly one.
    const size_t handlers = svc::Mediation::Events().BannerLoadFailed.Count();
    ClearCalls();
    const size_t from = LineCount();
    AdsManager::DisableBanner();
    EXPECT_EQ(LinesFrom(from), (std::vector<std::string>{"[CORVESSA][INFO] Disposing Banner Ad",
                                                         "[CORVESSA][INFO] Hide Banner"}));
    EXPECT_EQ(BannerCalls(), (std::vector<std::string>{"HideBanner bn-backup", "DestroyBanner bn-backup"}));
    EXPECT_FALSE(banner->IsDisplayed());
    EXPECT_EQ(svc::Mediation::Events().BannerLoadFailed.Count(), handlers - 1);
    EXPECT_FALSE(svc::Mediation::BannerExists("bn-backup"));
}

TEST_F(BannerTest, ABidAnswerAfterDisposalMakesAndShowsNothing) {
    EnableHeaderBidding();
    // Holding the request leaves the bid open, so that the disposal falls between the request and
    // its answer.
    svc::StandIns::Hold(svc::Sdk::HeaderBidding, "RequestBannerBid");
    AdsManager::Initialize(AdType::Banner);
    auto banner = AdsManager::banner();
    AdsManager::DisableBanner();
    ClearCalls();
    Answer("RequestBannerBid", "Success", svc::Sdk::HeaderBidding);
    Step();
    EXPECT_TRUE(BannerCalls().empty());
    EXPECT_FALSE(svc::Mediation::BannerExists("bn-backup"));
    // The object a caller still held is disposed and stays so.
    EXPECT_TRUE(banner->IsDisposed());
}

TEST_F(BannerTest, AHiddenBannerMovedToBackupIsShownAgainWhenShowOnLoadIsOn) {
    Answer("CreateBanner", "NoFill");
    AdsManager::Initialize(AdType::Banner);
    // Hidden after creation but before the NoFill answer arrives. The replacement goes by
    // showBannerOnLoad and not by the old banner's hidden state, so it is displayed after the
    // step.
    AdsManager::HideBanner();  // hides the existing banner; the setting stays on
    EXPECT_TRUE(ads().showBannerOnLoad);
    Step();
    EXPECT_TRUE(AdsManager::IsBannerDisplayed());
}

}  // namespace
