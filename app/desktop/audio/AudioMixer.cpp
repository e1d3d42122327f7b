#include "app/desktop/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace desktop {
namespace {

// Longer sounds are cut here: ten minutes of stereo float is already 230 MB at 48 kHz.
constexpr int kMaxClipSeconds = 600;

// One sample of channel `ch` of frame `frame`, as a float in [-1, 1].
float Sample(const uint8_t* data, int bits, bool isFloat, int channels, int64_t frame, int ch) {
    const int bytes = bits / 8;
    const uint8_t* p = data + (frame * channels + ch) * bytes;
    switch (bits) {
        case 8: return (static_cast<float>(p[0]) - 128.0f) / 128.0f;
        case 16: {
            const auto v = static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
            return static_cast<float>(v) / 32768.0f;
        }
        case 24: {
            int32_t v = p[0] | p[1] << 8 | p[2] << 16;
            if (v & 0x800000) v -= 0x1000000;
            return static_cast<float>(v) / 8388608.0f;
        }
        case 64: {
            uint64_t u = 0;
            for (int i = 7; i >= 0; --i) u = u << 8 | p[i];
            double d;
            std::memcpy(&d, &u, sizeof d);
            return std::isfinite(d) ? static_cast<float>(std::clamp(d, -1.0, 1.0)) : 0.0f;
        }
        case 32: {
            const uint32_t u = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                               static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
            if (isFloat) {
                float f;
                std::memcpy(&f, &u, sizeof f);
                return std::isfinite(f) ? std::clamp(f, -1.0f, 1.0f) : 0.0f;
            }
            return static_cast<float>(static_cast<int32_t>(u)) / 2147483648.0f;
        }
    }
    return 0.0f;
}

}  // namespace

std::shared_ptr<const MixClip> ConvertClip(const eng::AudioClip& clip, int outputRate) {
    const int bits = clip.bitsPerSample(), channels = clip.channels(), rate = clip.frequency();
    const bool isFloat = clip.formatTag() == 3;
    if (channels < 1 || rate < 1 || outputRate < 1) return nullptr;
    if (isFloat ? bits != 32 && bits != 64 : bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return nullptr;
    const auto& pcm = clip.pcm();
    const int64_t frameBytes = static_cast<int64_t>(channels) * (bits / 8);
    const int64_t frames = static_cast<int64_t>(pcm.size()) / frameBytes;
    if (frames <= 0) return nullptr;

    auto out = std::make_shared<MixClip>();
    const double step = static_cast<double>(rate) / outputRate;  // source frames per output frame
    const auto whole = static_cast<int64_t>(std::floor(static_cast<double>(frames) / step));
    out->frames = std::clamp<int64_t>(whole, 1, static_cast<int64_t>(kMaxClipSeconds) * outputRate);
    out->samples.resize(static_cast<size_t>(out->frames) * 2);
    const uint8_t* data = pcm.data();
    const int right = channels > 1 ? 1 : 0;
    for (int64_t i = 0; i < out->frames; ++i) {
        const double at = static_cast<double>(i) * step;
        const int64_t a = std::min<int64_t>(static_cast<int64_t>(at), frames - 1);
        const int64_t b = std::min<int64_t>(a + 1, frames - 1);
        const auto t = static_cast<float>(at - static_cast<double>(a));
        for (int ch = 0; ch < 2; ++ch) {
            const int src = ch == 0 ? 0 : right;
            const float s0 = Sample(data, bits, isFloat, channels, a, src);
            const float s1 = Sample(data, bits, isFloat, channels, b, src);
            out->samples[static_cast<size_t>(i) * 2 + ch] = s0 + (s1 - s0) * t;
        }
    }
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
