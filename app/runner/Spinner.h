#pragma once
#include <glm/glm.hpp>

#include "engine/world/Component.h"

namespace app {

// Sample component for the headless runner's sample scene: turns its object about `axis` by
// `degreesPerSecond` of game time, and logs how far it has turned every `logInterval` seconds of game
// time (never when the interval is 0 or less), so a journal shows the frames going by. Logs pause and
// focus changes too. A zero axis turns nothing.
class Spinner : public eng::Component {
public:
    float degreesPerSecond = 90;
    glm::vec3 axis{0, 1, 0};
    float logInterval = 1;

    void Update() override;
    void OnApplicationPause(bool paused) override;
    void OnApplicationFocus(bool focused) override;

    // Degrees turned since the start.
    float turned() const { return turned_; }

private:
    float turned_ = 0;
    float sinceLog_ = 0;
};

// Registers the sample kinds ("Spinner") with the component registry; safe to call again.
void RegisterSampleKinds();

}  // namespace app
