#pragma once

namespace eng {
class Camera;
}

namespace Vellumark {

// The in-game-ad wrapper: making one starts the in-game-ad SDK on a camera. The facade keeps the last
// one made and never disposes of it; letting one go (a newer wrapper replaces it) leaves the SDK
// running.
class Adverty {
public:
    // "Initializing Adverty"; starts the SDK with AOS_AdvertyApiKey, its mobile mode, user data
    // restricted unless the user consented (AdsManager HAS_USER_CONSENT), a user-data record without
    // age segment or gender, no optional features; then binds the SDK to `camera` (none: null).
    explicit Adverty(const eng::Camera* camera);
    virtual ~Adverty() = default;
    Adverty(const Adverty&) = delete;
    Adverty& operator=(const Adverty&) = delete;

    // "Terminating Adverty", then the SDK is stopped. Nothing in the system calls it.
    virtual void Dispose();
};

}  // namespace Vellumark
