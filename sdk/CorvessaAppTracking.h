#pragma once
#include <functional>

namespace Vellumark {

// The user's consent to tracking. This platform has no tracking prompt.
class CorvessaAppTracking {
public:
    // Calls `onAllowCallback` at once with true; with no callback, nothing happens.
    static void RequestTrackingAuthorization(const std::function<void(bool)>& onAllowCallback);
};

}  // namespace Vellumark
