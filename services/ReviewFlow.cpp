/*
 * Turns review requests and launches into operations that are completed later from the main-thread
 * queue. Each call is journaled, gets its answer through StandIns, and has that answer's name
 * turned into a ReviewError before Complete is posted. The pending callbacks share ownership of
 * the operation, so it lives until answered even if the caller lets go of it.
 */
#include "services/ReviewFlow.h"

#include <atomic>

#include "engine/core/Journal.h"
#include "engine/world/Engine.h"
#include "services/StandIns.h"

namespace svc {
namespace {

constexpr const char* kRequest = "RequestReviewFlow";
constexpr const char* kLaunch = "LaunchReviewFlow";

// Anything that isn't a string or matches no error name becomes Unknown, so a misspelt script
// counts as a failure and never as success.
ReviewError ErrorFrom(const Answer& answer) {
    if (answer.is_string())
        for (ReviewError e : {ReviewError::None, ReviewError::StoreNotFound, ReviewError::RequestFailed,
                              ReviewError::LaunchFailed, ReviewError::InvalidInfo, ReviewError::Unknown})
            if (answer.get_ref<const std::string&>() == ReviewErrorName(e)) return e;
    return ReviewError::Unknown;
}

// Starts at 1 because token 0 marks an invalid info.
std::atomic<uint64_t> g_nextToken{1};

}  // namespace

const char* ReviewErrorName(ReviewError error) {
    switch (error) {
        case ReviewError::None: return "None";
        case ReviewError::StoreNotFound: return "StoreNotFound";
        case ReviewError::RequestFailed: return "RequestFailed";
        case ReviewError::LaunchFailed: return "LaunchFailed";
        case ReviewError::InvalidInfo: return "InvalidInfo";
        case ReviewError::Unknown: return "Unknown";
    }
    return "Unknown";
}

eng::WaitUntil ReviewOperation::Wait() const {
    // The wait holds shared ownership, so the operation outlives a caller that drops it. This
    // needs an operation owned by a shared_ptr, as the two flow calls make it; otherwise
    // shared_from_this throws.
    std::shared_ptr<const ReviewOperation> self = shared_from_this();
    return eng::WaitUntil([](const std::shared_ptr<const ReviewOperation>& op) { return op->isDone(); },
                          self);
}

void ReviewOperation::Complete(ReviewError error, ReviewInfo info) {
    // The first completion wins; later ones change nothing and raise nothing.
    if (done_) return;
    done_ = true;
    error_ = error;
    // A failed operation never carries a usable token.
    info_ = error == ReviewError::None ? info : ReviewInfo{};
    // Raised last, so handlers see the final isDone, error and GetResult.
    completed.Raise(*this);
}

std::shared_ptr<ReviewOperation> ReviewFlow::RequestReviewFlow() {
    auto op = std::make_shared<ReviewOperation>();
    RecordCall(Sdk::Review, kRequest);
    // A held request is answered when the script gives its answer, on the main thread as always.
    StandIns::TakeAnswer(Sdk::Review, kRequest, ReviewErrorName(ReviewError::None), [op](const Answer& a) {
        const ReviewError answer = ErrorFrom(a);
        eng::Engine::Get().Post([op, answer] {
            ReviewInfo info;
            // Only a granted request uses up a token, so successive grants get 1, 2, 3 whatever
            // failures lie between.
            if (answer == ReviewError::None) info.token = g_nextToken++;
            RecordAnswer(Sdk::Review, kRequest, {{"error", ReviewErrorName(answer)}});
            op->Complete(answer, info);
        });
    });
    return op;
}

std::shared_ptr<ReviewOperation> ReviewFlow::LaunchReviewFlow(const ReviewInfo& info) {
    auto op = std::make_shared<ReviewOperation>();
    RecordCall(Sdk::Review, kLaunch, {{"token", info.token}});
    // Both the invalid-info path and the answered path go through this post, so the caller has the
    // operation in hand and can add handlers before it completes.
    auto deliver = [op](ReviewError answer) {
        eng::Engine::Get().Post([op, answer] {
            RecordAnswer(Sdk::Review, kLaunch, {{"error", ReviewErrorName(answer)}});
            // A launch has no info to pass on, so GetResult stays invalid even on success.
            op->Complete(answer, {});
        });
    };
    // An invalid info fails at once and uses no scripted answer.
    if (!info.valid()) {
        deliver(ReviewError::InvalidInfo);
        return op;
    }
    StandIns::TakeAnswer(Sdk::Review, kLaunch, ReviewErrorName(ReviewError::None),
                         [deliver](const Answer& a) { deliver(ErrorFrom(a)); });
    return op;
}

void ReviewFlow::ScriptNextRequest(bool success) {
    ScriptNextRequest(success ? ReviewError::None : ReviewError::RequestFailed);
}

void ReviewFlow::ScriptNextRequest(ReviewError error) {
    // If a held request is waiting, this answers it right away instead of queueing for the next
    // one.
    StandIns::Script(Sdk::Review, kRequest, ReviewErrorName(error));
}

void ReviewFlow::ScriptNextLaunch(bool success) {
    ScriptNextLaunch(success ? ReviewError::None : ReviewError::LaunchFailed);
}

void ReviewFlow::ScriptNextLaunch(ReviewError error) {
    StandIns::Script(Sdk::Review, kLaunch, ReviewErrorName(error));
}

void ReviewFlow::ClearScripts() {
    // Also drops held calls, whose operations then never become done. Answers already posted still
    // complete theirs.
    StandIns::Forget(Sdk::Review);
}

}  // namespace svc
