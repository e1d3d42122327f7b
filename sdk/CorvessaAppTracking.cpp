/*
 * Grants consent synchronously, inside the caller's own call, without asking the user.
 */
#include "sdk/CorvessaAppTracking.h"

namespace Vellumark {

void CorvessaAppTracking::RequestTrackingAuthorization(const std::function<void(bool)>& onAllowCallback) {
    if (onAllowCallback) onAllowCallback(true);
}

}  // namespace Vellumark
