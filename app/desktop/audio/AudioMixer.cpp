#include "app/desktop/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <SDL.h>

namespace desktop {
namespace {

// Longer sounds are cut here: ten minutes of stereo float is already 230 MB at 48 kHz.
constexpr int kMaxClipSeconds = 600;

}  // namespace

std::shared_ptr<const MixClip> ConvertClip(const eng::AudioClip& clip, int outputRate) {
    const int bits = clip.bitsPerSample(), channels = clip.channels(), rate = clip.frequency();
    const bool isFloat = clip.formatTag() == 3;
    if (channels < 1 || rate < 1 || outputRate < 1) return nullptr;
    if (isFloat ? bits != 32 && bits != 64 : bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return nullptr;
    const auto& pcm = clip.pcm();
    const int bytes = bits / 8;
    const int64_t frameBytes = static_cast<int64_t>(channels) * bytes;
    const int64_t frames = static_cast<int64_t>(pcm.size()) / frameBytes;
    if (frames <= 0) return nullptr;
    // Cut first, with room for the resampler's edges: ten minutes of output at most.
    const double step = static_cast<double>(rate) / outputRate;  // source frames per output frame
    const int64_t maxOut = static_cast<int64_t>(kMaxClipSeconds) * outputRate;
    const int64_t used = std::min<int64_t>(frames, static_cast<int64_t>(std::ceil(maxOut * step)) + 1);

    // The formats SDL reads as they are stored go in as they are; 24-bit samples widen to 32-bit and
    // doubles narrow to floats; beyond two channels only the first two are kept (SDL would mix the
    // others in).
    SDL_AudioFormat format = isFloat      ? AUDIO_F32LSB
                             : bits == 8  ? AUDIO_U8
                             : bits == 16 ? AUDIO_S16LSB
                                          : AUDIO_S32LSB;
    const int keep = std::min(channels, 2);
    const uint8_t* src = pcm.data();
    std::vector<uint8_t> packed;
    int packedBytes = bytes;
    if (bits == 24 || bits == 64 || channels > 2) {
        packedBytes = bits == 8 ? 1 : bits == 16 ? 2 : 4;
        packed.resize(static_cast<size_t>(used) * keep * packedBytes);
        uint8_t* out = packed.data();
        for (int64_t f = 0; f < used; ++f)
            for (int ch = 0; ch < keep; ++ch) {
                const uint8_t* p = src + (f * channels + ch) * bytes;
                if (bits == 24) {
                    const uint8_t wide[4] = {0, p[0], p[1], p[2]};
                    std::memcpy(out, wide, 4);
                } else if (bits == 64) {
                    uint64_t u = 0;  // stored little-endian
                    for (int i = 7; i >= 0; --i) u = u << 8 | p[i];
                    double d;
                    std::memcpy(&d, &u, sizeof d);
                    const float v = static_cast<float>(std::isfinite(d) ? std::clamp(d, -1.0, 1.0) : 0.0);
                    std::memcpy(out, &v, sizeof v);
                } else {
                    std::memcpy(out, p, static_cast<size_t>(bytes));
                }
                out += packedBytes;
            }
        src = packed.data();
    }
    const size_t inBytes = static_cast<size_t>(used) * keep * packedBytes;

    SDL_AudioStream* stream =
        SDL_NewAudioStream(format, static_cast<Uint8>(keep), rate, AUDIO_F32SYS, 2, outputRate);
    if (!stream) return nullptr;
    auto out = std::make_shared<MixClip>();
    bool ok = true;
    // In pieces: SDL takes an int count of bytes.
    constexpr size_t kPiece = size_t{1} << 24;
    for (size_t at = 0; ok && at < inBytes; at += kPiece)
        ok = SDL_AudioStreamPut(stream, src + at, static_cast<int>(std::min(kPiece, inBytes - at))) == 0;
    ok = ok && SDL_AudioStreamFlush(stream) == 0;
    if (ok) {
        const int available = SDL_AudioStreamAvailable(stream);
        const int64_t outFrames = std::min<int64_t>(available / static_cast<int>(2 * sizeof(float)), maxOut);
        out->samples.resize(static_cast<size_t>(outFrames) * 2);
        const int got = outFrames > 0
                            ? SDL_AudioStreamGet(stream, out->samples.data(),
                                                 static_cast<int>(out->samples.size() * sizeof(float)))
                            : 0;
        ok = got >= 0;
        out->frames = got > 0 ? got / static_cast<int>(2 * sizeof(float)) : 0;
        out->samples.resize(static_cast<size_t>(out->frames) * 2);
    }
    SDL_FreeAudioStream(stream);
    if (!ok || out->frames <= 0) return nullptr;
    // Stored floats may be out of range or not numbers at all; the mixer takes [-1, 1] only.
    for (float& s : out->samples) s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    return out;
}

int64_t AudioMixer::FrameAt(const Slot& slot, double seconds) const {
    if (!slot.clip || !(seconds > 0)) return 0;
    auto frame = static_cast<int64_t>(std::llround(std::min(seconds, 1e7) * rate_));
    if (slot.loop) return frame % slot.clip->frames;
    return std::min(frame, slot.clip->frames);
}

void AudioMixer::BeginSync() {
    for (Slot& s : slots_) s.seen = false;
}

void AudioMixer::SyncVoice(uint64_t id, const std::shared_ptr<const MixClip>& clip, float gain, bool loop,
                           double startTime, double now) {
    if (!clip) return;
    const float g = std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 0.0f;
    for (Slot& s : slots_) {
        if (!s.used || s.id != id) continue;
        s.seen = true;
        s.gain = g;
        s.loop = loop;
        if (s.startTime != startTime) {
            s.startTime = startTime;
            s.cursor = FrameAt(s, now - startTime);
        }
        return;
    }
    for (Slot& s : slots_) {
        if (s.used) continue;
        s.used = s.seen = true;
        s.id = id;
        s.clip = clip;
        s.gain = g;
        s.loop = loop;
        s.startTime = startTime;
        // A voice heard late (the player started after it) joins where it has got to; a fresh one
        // starts at its beginning even when this frame's drawing took a while.
        s.cursor = now - startTime > 0.25 ? FrameAt(s, now - startTime) : 0;
        return;
    }
}

void AudioMixer::EndSync() {
    for (Slot& s : slots_)
        if (s.used && !s.seen) s = Slot{};
}

void AudioMixer::Mix(float* out, int frames) {
    std::fill(out, out + static_cast<ptrdiff_t>(frames) * 2, 0.0f);
    for (Slot& s : slots_) {
        if (!s.used || !s.clip || s.gain <= 0.0f) {
            // A silent voice still moves on, so unmuting it resumes in step.
            if (s.used && s.clip) {
                s.cursor += frames;
                if (s.loop)
                    s.cursor %= s.clip->frames;
                else
                    s.cursor = std::min(s.cursor, s.clip->frames);
            }
            continue;
        }
        const float* samples = s.clip->samples.data();
        const int64_t length = s.clip->frames;
        for (int i = 0; i < frames; ++i) {
            if (s.cursor >= length) {
                if (!s.loop) break;
                s.cursor = 0;
            }
            out[i * 2] += samples[s.cursor * 2] * s.gain;
            out[i * 2 + 1] += samples[s.cursor * 2 + 1] * s.gain;
            ++s.cursor;
        }
    }
    for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

int AudioMixer::voiceCount() const {
    return static_cast<int>(
        std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.used; }));
}

}  // namespace desktop
