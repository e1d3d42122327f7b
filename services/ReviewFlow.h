#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/Event.h"
#include "engine/world/Routine.h"

// Stand-in for the store's in-app review flow: a request for permission to show the review card, then
// the launch of the card. Answers come on a later frame through the engine's main-thread queue,
// success by default or as scripted (through StandIns: operations "RequestReviewFlow" and
// "LaunchReviewFlow", answers by ReviewErrorName). Every call and answer is recorded in the journal
// (channel "review").
namespace svc {

enum class ReviewError { None, StoreNotFound, RequestFailed, LaunchFailed, InvalidInfo, Unknown };

// Name of an error as logs and the journal write it ("None", "RequestFailed", ...).
const char* ReviewErrorName(ReviewError error);

// What a granted request hands to the launch; default-made it is invalid.
struct ReviewInfo {
    uint64_t token = 0;
    bool valid() const { return token != 0; }
};

// One request or launch in flight. Done exactly once, on the main thread, with an error code (None on
// success) and, for a granted request, the info to launch with.
class ReviewOperation : public std::enable_shared_from_this<ReviewOperation> {
public:
    bool isDone() const { return done_; }
    // The answer; None until done and on success.
    ReviewError error() const { return error_; }
    // The info of a granted request (invalid otherwise).
    const ReviewInfo& GetResult() const { return info_; }

    // For routines: `co_await op->Wait();` resumes once the operation is done (checked each frame).
    eng::WaitUntil Wait() const;

    // Raised once when the operation becomes done (handlers added later are not called: check isDone).
    eng::Event<ReviewOperation&> completed;

private:
    friend class ReviewFlow;
    void Complete(ReviewError error, ReviewInfo info);

    bool done_ = false;
    ReviewError error_ = ReviewError::None;
    ReviewInfo info_;
};

// The review flow. Needs a current engine (answers go through Engine::Post, so they arrive at the
// start of the next frame). Scripted answers are process-wide and used first-in, first-out; without
// one the answer is success.
class ReviewFlow {
public:
    // Asks for a review card; the operation completes next frame with the info or an error.
    std::shared_ptr<ReviewOperation> RequestReviewFlow();
    // Shows the card for `info`; completes next frame. An invalid info fails with InvalidInfo (and uses
    // no scripted answer).
    std::shared_ptr<ReviewOperation> LaunchReviewFlow(const ReviewInfo& info);

    // The answer of the next request: success, or a failure (RequestFailed), or a given error.
    static void ScriptNextRequest(bool success);
    static void ScriptNextRequest(ReviewError error);
    // The answer of the next launch (with a valid info): success, a failure (LaunchFailed), or an error.
    static void ScriptNextLaunch(bool success);
    static void ScriptNextLaunch(ReviewError error);
    // Forgets every scripted answer.
    static void ClearScripts();
};

}  // namespace svc
