#pragma once

namespace Vellumark {

// The base of the SDK's ad types. An ad type is made by the ads facade (its constructor does nothing;
// each type's Create does the work of making it), used through these three operations, and disposed
// of by the facade; disposal releases what the object holds in the outside SDKs. Objects are shared
// (std::shared_ptr): an event handler, a bid answer or a delayed load that still reaches an object
// after the facade let it go finds it alive, and finds it disposed.
class AdTypeBase {
public:
    AdTypeBase() = default;
    virtual ~AdTypeBase() = default;
    AdTypeBase(const AdTypeBase&) = delete;
    AdTypeBase& operator=(const AdTypeBase&) = delete;

    // Whether an ad can be shown now.
    virtual bool IsReady() = 0;
    // Shows the ad; true when a show was asked of the outside SDK.
    virtual bool Show() = 0;
    // Releases the object's hold on the outside SDKs (its event subscriptions, its banner).
    virtual void Dispose() = 0;
};

}  // namespace Vellumark
