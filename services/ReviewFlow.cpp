#include "services/ReviewFlow.h"

#include <atomic>
#include <deque>
#include <mutex>

#include "engine/core/Journal.h"
#include "engine/world/Engine.h"

namespace svc {
namespace {

struct Scripts {
    std::mutex mutex;
    std::deque<ReviewError> requests;
    std::deque<ReviewError> launches;
};

Scripts& State() {
    static Scripts s;
    return s;
}

ReviewError Next(std::deque<ReviewError>& queue) {
    std::lock_guard lock(State().mutex);
    if (queue.empty()) return ReviewError::None;
    ReviewError e = queue.front();
    queue.pop_front();
    return e;
}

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
    std::shared_ptr<const ReviewOperation> self = shared_from_this();
    return eng::WaitUntil{[self] { return self->isDone(); }};
}

void ReviewOperation::Complete(ReviewError error, ReviewInfo info) {
    if (done_) return;
    done_ = true;
    error_ = error;
    info_ = error == ReviewError::None ? info : ReviewInfo{};
    completed.Raise(*this);
}

std::shared_ptr<ReviewOperation> ReviewFlow::RequestReviewFlow() {
    auto op = std::make_shared<ReviewOperation>();
    const ReviewError answer = Next(State().requests);
    eng::Journal::Record("review", {{"call", "RequestReviewFlow"}});
    eng::Engine::Get().Post([op, answer] {
        ReviewInfo info;
        if (answer == ReviewError::None) info.token = g_nextToken++;
        eng::Journal::Record("review", {{"answer", "RequestReviewFlow"}, {"error", ReviewErrorName(answer)}});
        op->Complete(answer, info);
    });
    return op;
}

std::shared_ptr<ReviewOperation> ReviewFlow::LaunchReviewFlow(const ReviewInfo& info) {
    auto op = std::make_shared<ReviewOperation>();
    const ReviewError answer = info.valid() ? Next(State().launches) : ReviewError::InvalidInfo;
    eng::Journal::Record("review", {{"call", "LaunchReviewFlow"}, {"token", info.token}});
    eng::Engine::Get().Post([op, answer] {
        eng::Journal::Record("review", {{"answer", "LaunchReviewFlow"}, {"error", ReviewErrorName(answer)}});
        op->Complete(answer, {});
    });
    return op;
}

void ReviewFlow::ScriptNextRequest(bool success) {
    ScriptNextRequest(success ? ReviewError::None : ReviewError::RequestFailed);
}

void ReviewFlow::ScriptNextRequest(ReviewError error) {
    std::lock_guard lock(State().mutex);
    State().requests.push_back(error);
}

void ReviewFlow::ScriptNextLaunch(bool success) {
    ScriptNextLaunch(success ? ReviewError::None : ReviewError::LaunchFailed);
}

void ReviewFlow::ScriptNextLaunch(ReviewError error) {
    std::lock_guard lock(State().mutex);
    State().launches.push_back(error);
}

void ReviewFlow::ClearScripts() {
    std::lock_guard lock(State().mutex);
    State().requests.clear();
    State().launches.clear();
}

}  // namespace svc
