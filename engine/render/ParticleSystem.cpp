/*
 * Keeps an emitter's playing state as a flag and a start time on the game clock, so nothing has to
 * run each frame. PlayOne writes both, StopOne clears the flag, and isPlaying and time work out
 * the answer from them whenever asked. Play and Stop apply these steps to one system or to the
 * whole list from Tree. A one-shot that has run out keeps its flag set, so ask isPlaying rather
 * than the flag.
 */
#include "engine/render/ParticleSystem.h"

#include <cmath>
#include <vector>

#include "engine/core/Journal.h"
#include "engine/core/JsonFile.h"
#include "engine/data/Fields.h"
#include "engine/world/Engine.h"
#include "engine/world/GameObject.h"

namespace eng {
namespace {

double GameNow() {
    return Engine::Get().time().time;
}

// Every particle system on the object of `self` and below it on active objects (this object first).
std::vector<ParticleSystem*> Tree(ParticleSystem& self) {
    std::vector<ParticleSystem*> out;
    self.gameObject().GetComponentsInChildren<ParticleSystem>(out);
    return out;
}

}  // namespace

void ParticleSystem::Play(bool withChildren) {
    if (!withChildren) {
        PlayOne();
        return;
    }
    for (ParticleSystem* p : Tree(*this)) p->PlayOne();
}

void ParticleSystem::Stop(bool withChildren) {
    if (!withChildren) {
        StopOne(true);
        return;
    }
    for (ParticleSystem* p : Tree(*this)) p->StopOne(true);
}

// On a disabled component or inactive object this returns before touching any state. On a system
// already playing it overwrites the start time, which restarts the cycle.
void ParticleSystem::PlayOne() {
    if (!isActiveAndEnabled()) return;
    playing_ = true;
    start_ = GameNow();
    // Effects start every frame in a busy scene: build the entry only when it goes somewhere.
    if (!Journal::Active()) return;
    Journal::Record("particles",
                    {{"play", gameObject().Name()}, {"duration", JsonFromFloat(duration)}, {"loop", loop}});
}

void ParticleSystem::StopOne(bool record) {
    // Read before the flag is cleared, because isPlaying depends on it. A one-shot that already
    // ran out counts as not playing, so stopping it writes no entry.
    const bool was = isPlaying();
    playing_ = false;
    if (record && was && Journal::Active()) Journal::Record("particles", {{"stop", gameObject().Name()}});
}

bool ParticleSystem::isPlaying() const {
    if (!playing_) return false;
    if (loop) return true;
    // The end is exclusive: with duration 5 and a start at 10, it plays at 14.9 but not at 15.
    return GameNow() - start_ < static_cast<double>(duration);
}

float ParticleSystem::time() const {
    if (!isPlaying()) return 0;
    const double t = GameNow() - start_;
    // Wraps into the current cycle: 12 seconds in with duration 5 gives 2. The duration test keeps
    // fmod from dividing by 0, which would return NaN.
    if (loop && duration > 0) return static_cast<float>(std::fmod(t, static_cast<double>(duration)));
    return static_cast<float>(t);
}

void ParticleSystem::OnEnable() {
    if (playOnAwake) PlayOne();
}

void ParticleSystem::OnDisable() {
    StopOne(false);
}

void RegisterParticleKinds() {
    RegisterKind<ParticleSystem>("ParticleSystem", {
                                                       Field("duration", &ParticleSystem::duration),
                                                       Field("loop", &ParticleSystem::loop),
                                                       Field("playOnAwake", &ParticleSystem::playOnAwake),
                                                       ColorField("startColor", &ParticleSystem::startColor),
                                                       Field("startSize", &ParticleSystem::startSize),
                                                       Field("startLifetime", &ParticleSystem::startLifetime),
                                                       Field("startSpeed", &ParticleSystem::startSpeed),
                                                   });
}

}  // namespace eng
