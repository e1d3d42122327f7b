/*
 * Rotates an object a little each frame and reports progress through the log. Update keeps two
 * running sums: turned_, the degrees applied so far, which does not wrap at 360, and sinceLog_,
 * the time since the last report. RegisterSampleKinds ties the public fields to the names that
 * data uses.
 */
#include "app/runner/Spinner.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/world/Engine.h"
#include "engine/world/GameObject.h"

namespace app {

void Spinner::Update() {
    const float dt = eng::Time::deltaTime();
    const float step = degreesPerSecond * dt;
    const float length = glm::length(axis);
    // The axis is divided by its length below, so a zero or non-finite one is skipped, and turned_
    // stays put too.
    if (length > 1e-6f && std::isfinite(length)) {
        eng::Transform& t = transform();
        // Multiplying from the left turns the object about the axis as its parent sees it, not
        // about its own turned axis.
        t.SetLocalRotation(glm::angleAxis(glm::radians(step), axis / length) * t.localRotation());
        turned_ += step;
    }
    if (logInterval <= 0) return;
    sinceLog_ += dt;
    // Summed frame times fall a hair short of the interval; do not slip a frame for that.
    if (sinceLog_ + 1e-4f >= logInterval) {
        // Subtracting keeps the excess for the next report, and the clamp removes the tiny
        // negative left by an early one: 0.99995 against an interval of 1 becomes 0.
        sinceLog_ = std::max(0.0f, sinceLog_ - logInterval);
        eng::Log::Info(fmt::format("Spinner '{}' has turned {:.0f} degrees", gameObject().Name(), turned_));
    }
}

void Spinner::OnApplicationPause(bool paused) {
    eng::Log::Info(
        fmt::format("Spinner '{}': application {}", gameObject().Name(), paused ? "paused" : "resumed"));
}

void Spinner::OnApplicationFocus(bool focused) {
    eng::Log::Info(fmt::format("Spinner '{}': focus {}", gameObject().Name(), focused ? "gained" : "lost"));
}

void RegisterSampleKinds() {
    eng::RegisterKind<Spinner>("Spinner", {
                                              eng::Field("degreesPerSecond", &Spinner::degreesPerSecond),
                                              eng::Field("axis", &Spinner::axis),
                                              eng::Field("logInterval", &Spinner::logInterval),
                                          });
}

}  // namespace app
