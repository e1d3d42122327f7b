/*
 * Journals the header-bidding calls and answers bid requests from a script. LoadAd numbers and
 * records a request, TakeAnswer supplies the result, and PostToMain runs the delivery that records
 * the answer and calls a callback. LoadAd does not look at the started flag, so requests work
 * before Initialize.
 */
#include "services/HeaderBidding.h"

#include <utility>

#include "engine/world/Engine.h"
#include "services/StandIns.h"

namespace svc {
namespace {

constexpr Sdk kSdk = Sdk::HeaderBidding;

struct State {
    bool initialized = false;
    double delay = 0;
    uint64_t nextRequest = 1;
    uint64_t epoch = 1;
};

State& St() {
    static State s;
    return s;
}

}  // namespace

nlohmann::json BidResponse::GetResponse() const {
    return {{"bidResponse", request}, {"slotId", slotId}};
}

nlohmann::json BidError::GetInstance() const {
    return {{"bidError", request}, {"code", code}};
}

void HeaderBidding::Initialize(std::string_view appId) {
    RecordCall(kSdk, "Initialize", {{"appIdGiven", !appId.empty()}});
    St().initialized = true;
}

void HeaderBidding::SetAdServer(BidAdServer server) {
    RecordCall(kSdk, "SetAdServer", {{"server", server == BidAdServer::Mediation ? "Mediation" : "?"}});
}

void HeaderBidding::SetUseGeoLocation(bool on) {
    RecordCall(kSdk, "SetUseGeoLocation", {{"on", on}});
}

bool HeaderBidding::IsInitialized() {
    return St().initialized;
}

void HeaderBidding::SetAnswerDelay(double seconds) {
    St().delay = seconds > 0 ? seconds : 0;
}

void HeaderBidding::Reset() {
    // The epoch must outlive the state it belongs to: going back to 1 could let an old delivery
    // match again.
    const uint64_t epoch = St().epoch + 1;
    St() = State{};
    St().epoch = epoch;
}

BidRequest::BidRequest(Kind kind, int width, int height, std::string slotId)
    : kind_(kind), width_(width), height_(height), slotId_(std::move(slotId)) {}

void BidRequest::LoadAd() {
    const char* call = kind_ == Kind::Video ? "RequestVideoBid" : "RequestBannerBid";
    const uint64_t request = St().nextRequest++;
    RecordCall(kSdk, call,
               {{"request", request}, {"width", width_}, {"height", height_}, {"slotId", slotId_}});
    // Local copies keep the lambdas below from capturing this, so the request object may be
    // destroyed before the answer comes.
    auto success = onSuccess;
    auto failure = onFailure;
    std::string slot = slotId_;
    StandIns::TakeAnswer(kSdk, call, "Success", [=](const Answer& answer) {
        eng::Engine* engine = eng::Engine::Current();
        // With no current engine the answer is dropped: nothing is recorded and neither callback
        // runs.
        if (!engine) return;
        // A string is taken as it is, because dump() would add quotes and "Success" would no
        // longer match. Any other JSON becomes its text and so counts as a failure.
        const std::string result = answer.is_string() ? answer.get<std::string>() : answer.dump();
        const uint64_t epoch = St().epoch;
        auto deliver = [=] {
            if (St().epoch != epoch) return;
            RecordAnswer(kSdk, call, {{"request", request}, {"result", result}});
            if (result == "Success") {
                // Calling an empty std::function throws, so a callback left unset is skipped; the
                // answer is recorded either way.
                if (success) success(BidResponse{request, slot});
            } else if (failure) {
                failure(BidError{request, 1, "No bid"});
            }
        };
        PostToMain(deliver, St().delay);
    });
}

}  // namespace svc
