#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

// Stand-in for the header-bidding SDK: its start (app id, the ad server in use, the geolocation
// switch) and bid requests for the mediation's ad units (journal channel "header-bidding", see
// StandIns.h). The app id is a key: the journal records only that one was given.
//   {"call": "Initialize", "appIdGiven": true}   {"call": "SetAdServer", "server": "Mediation"}
//   {"call": "SetUseGeoLocation", "on": true}
//   {"call": "RequestVideoBid", "request": 1, "width": 320, "height": 480, "slotId": "..."}
//   {"answer": "RequestVideoBid", "request": 1, "result": "Success" | "Failure"}
// Answers of "RequestVideoBid" and "RequestBannerBid": "Success" (default) or "Failure". An answer is
// handed to the main thread (Engine::Post) and delivered there, after the answer delay when one is set.
namespace svc {

// The ad server that the bids are for.
enum class BidAdServer { Mediation };

// A successful bid. GetResponse is the platform object handed on to the mediation's ad unit.
struct BidResponse {
    uint64_t request = 0;
    std::string slotId;
    nlohmann::json GetResponse() const;
};

// A failed bid. GetInstance is the platform object handed on to the mediation's ad unit.
struct BidError {
    uint64_t request = 0;
    int32_t code = 0;
    std::string message;
    nlohmann::json GetInstance() const;
};

class HeaderBidding {
public:
    static void Initialize(std::string_view appId);
    static void SetAdServer(BidAdServer server);
    static void SetUseGeoLocation(bool on);
    static bool IsInitialized();

    // Real seconds between an answer and its callback (0: the next frame).
    static void SetAnswerDelay(double seconds);
    // A new process (StandIns::ResetAll calls it): requests in flight are dropped unanswered.
    static void Reset();
};

// One bid request. The callbacks are copied when the request is started, so the request object may go
// at once; exactly one of them runs, on the main thread.
class BidRequest {
public:
    enum class Kind { Video, Banner };

    BidRequest(Kind kind, int width, int height, std::string slotId);

    std::function<void(const BidResponse&)> onSuccess;
    std::function<void(const BidError&)> onFailure;

    // Sends the request (recorded); the answer comes later.
    void LoadAd();

    Kind kind() const { return kind_; }
    int width() const { return width_; }
    int height() const { return height_; }
    const std::string& slotId() const { return slotId_; }

private:
    Kind kind_;
    int width_;
    int height_;
    std::string slotId_;
};

}  // namespace svc
