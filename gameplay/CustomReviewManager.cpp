/*
 * Runs the review prompt as two chained routines: a delay, then a request and a launch that each
 * wait until their operation reports done.
 */
#include "gameplay/CustomReviewManager.h"

#include <memory>

#include "framework/Util.h"
#include "services/ReviewFlow.h"

eng::Ref<CustomReviewManager> CustomReviewManager::instance;

void CustomReviewManager::Awake() {
    if (!instance) instance = this;
}

eng::Routine CustomReviewManager::ReviewDelayCo() {
    co_await Util::WaitGet(2.0f);
    StartRoutine("requireRate", requireRate());
}

namespace {

bool IsDone(const std::shared_ptr<svc::ReviewOperation>& op) {
    return op->isDone();
}

}  // namespace

eng::Routine CustomReviewManager::requireRate() {
    // A local of the coroutine, so the client lives across both waits and goes away when the
    // routine ends.
    svc::ReviewFlow client;
    const std::shared_ptr<svc::ReviewOperation> request = client.RequestReviewFlow();
    co_await eng::WaitUntil(&IsDone, request);
    if (request->error() != svc::ReviewError::None) co_return;
    const std::shared_ptr<svc::ReviewOperation> launch = client.LaunchReviewFlow(request->GetResult());
    co_await eng::WaitUntil(&IsDone, launch);
}

void CustomReviewManager::StoreReview() {
    StartRoutine("ReviewDelayCo", ReviewDelayCo());
}
