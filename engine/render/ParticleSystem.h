#pragma once
#include "engine/core/Color.h"
#include "engine/world/Component.h"

namespace eng {

// An effect emitter. Headless nothing is emitted: it keeps its playing state on game time and records
// plays and stops in the journal (channel "particles"); the desktop player draws from it. Plays only
// on an active object; deactivating the object (or disabling the component) stops it.
class ParticleSystem : public Component {
public:
    float duration = 5;       // seconds of one emission cycle
    bool loop = true;         // emits cycle after cycle until stopped
    bool playOnAwake = true;  // plays whenever it becomes enabled
    // How each particle looks, as the desktop player draws it: its colour when born (it fades out over
    // its life), its size (diameter in world units at scale 1, shrinking to half), its lifetime in
    // seconds and its speed in units per second (each particle a little faster or slower).
    Color startColor{1.0f, 0.9f, 0.55f, 1.0f};
    float startSize = 0.24f;
    float startLifetime = 1.0f;
    float startSpeed = 1.75f;

    // Starts (or restarts) emission on this system, and on every particle system below it on active
    // objects when `withChildren`.
    void Play(bool withChildren = true);
    // Stops emission here (and below, when `withChildren`).
    void Stop(bool withChildren = true);
    // Playing: started and not stopped, and a non-looping system still within its duration (game time).
    bool isPlaying() const;
    // Game seconds into the current cycle; 0 when not playing.
    float time() const;

    // playOnAwake plays here; OnDisable stops without a journal entry.
    void OnEnable() override;
    void OnDisable() override;

private:
    void PlayOne();
    void StopOne(bool record);

    bool playing_ = false;
    double start_ = 0;  // game time at which the play began
};

// Registers the component kind "ParticleSystem". Idempotent; run by RegisterEngineKinds.
void RegisterParticleKinds();

}  // namespace eng
