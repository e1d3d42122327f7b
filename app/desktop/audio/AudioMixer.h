#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/Audio.h"

namespace desktop {

// A clip's sound converted once for mixing: stereo float frames at the output rate.
struct MixClip {
    std::vector<float> samples;  // interleaved left, right
    int64_t frames = 0;
};

// Converts a clip's stored PCM (8-bit unsigned, 16/24/32-bit signed integer, 32/64-bit float; any
// channel count: mono is doubled, beyond two the first two are kept) to stereo float at `outputRate`
// with an SDL audio stream (SDL's resampler), cut at ten minutes; samples end up within [-1, 1], a
// stored float that is not a number as 0. Null when the clip holds no samples (a silent clip made in
// code), its format is one the engine does not read, or SDL refuses the conversion.
std::shared_ptr<const MixClip> ConvertClip(const eng::AudioClip& clip, int outputRate);

// Mixes up to kMaxVoices overlapping voices into a stereo float stream. The game's thread tells it
// which voices play (BeginSync, SyncVoice for each, EndSync) and the audio thread calls Mix; the
// caller keeps the two apart with the audio device's lock. Nothing here allocates after construction,
// and the audio thread never drops the last hold on a clip.
class AudioMixer {
public:
    static constexpr int kMaxVoices = 64;

    explicit AudioMixer(int outputRate) : rate_(outputRate) {}

    int outputRate() const { return rate_; }

    // Starts a sync: every voice not named again before EndSync stops.
    void BeginSync();
    // A voice that plays now: `id` is the engine's, `gain` its volume times the master volume (0 when
    // muted), `startTime` the real time it began and `now` the real time now (both seconds). A new voice
    // starts where `now - startTime` says (its beginning, normally); a voice whose start time moved
    // (a seek) jumps there. A voice beyond kMaxVoices, or with a null clip, is not heard.
    void SyncVoice(uint64_t id, const std::shared_ptr<const MixClip>& clip, float gain, bool loop,
                   double startTime, double now);
    void EndSync();

    // Writes `frames` stereo frames into `out` (overwriting it): the sum of the voices, clamped to
    // [-1, 1]. A one-shot that reaches its end falls silent; a looping voice wraps.
    void Mix(float* out, int frames);

    // Voices held now (for tests).
    int voiceCount() const;

private:
    struct Slot {
        uint64_t id = 0;
        std::shared_ptr<const MixClip> clip;
        float gain = 0;
        bool loop = false;
        bool used = false;
        bool seen = false;
        double startTime = 0;
        int64_t cursor = 0;  // next frame to play
    };
    int64_t FrameAt(const Slot& slot, double seconds) const;

    int rate_;
    std::array<Slot, kMaxVoices> slots_{};
};

}  // namespace desktop
