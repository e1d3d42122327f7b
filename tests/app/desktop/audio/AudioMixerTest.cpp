#include "app/desktop/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using desktop::AudioMixer;
using desktop::ConvertClip;
using desktop::MixClip;

// A WAV file's bytes: the format chunk, then `data` as the sample data.
std::vector<uint8_t> Wav(int tag, int channels, int rate, int bits, const std::vector<uint8_t>& data) {
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        b.push_back(static_cast<uint8_t>(v));
        b.push_back(static_cast<uint8_t>(v >> 8));
    };
    auto tag4 = [&](const char* t) { b.insert(b.end(), t, t + 4); };
    tag4("RIFF");
    u32(static_cast<uint32_t>(36 + data.size()));
    tag4("WAVE");
    tag4("fmt ");
    u32(16);
    u16(static_cast<uint16_t>(tag));
    u16(static_cast<uint16_t>(channels));
    u32(static_cast<uint32_t>(rate));
    u32(static_cast<uint32_t>(rate * channels * bits / 8));
    u16(static_cast<uint16_t>(channels * bits / 8));
    u16(static_cast<uint16_t>(bits));
    tag4("data");
    u32(static_cast<uint32_t>(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

std::shared_ptr<eng::AudioClip> Clip(int tag, int channels, int rate, int bits,
                                     const std::vector<uint8_t>& data) {
    std::string error;
    auto clip = eng::AudioClip::FromWav(Wav(tag, channels, rate, bits, data), error);
    EXPECT_TRUE(clip) << error;
    return clip;
}

template <class T>
std::vector<uint8_t> Bytes(std::initializer_list<T> values) {
    std::vector<uint8_t> out(values.size() * sizeof(T));
    std::memcpy(out.data(), values.begin(), out.size());
    return out;
}

TEST(AudioMixer, ConvertsEverySampleFormatToStereoFloat) {
    // One frame of half-scale positive, one of full-scale negative, in each format; mono, so both
    // output channels carry it.
    struct Case {
        const char* name;
        int tag, bits;
        std::vector<uint8_t> data;
    };
    const Case cases[] = {
        {"8-bit", 1, 8, {192, 0}},
        {"16-bit", 1, 16, Bytes<int16_t>({16384, -32768})},
        {"24-bit", 1, 24, {0x00, 0x00, 0x40, 0x00, 0x00, 0x80}},
        {"32-bit", 1, 32, Bytes<int32_t>({1 << 30, INT32_MIN})},
        {"float", 3, 32, Bytes<float>({0.5f, -1.0f})},
        {"double", 3, 64, Bytes<double>({0.5, -1.0})},
    };
    for (const Case& c : cases) {
        auto mix = ConvertClip(*Clip(c.tag, 1, 48000, c.bits, c.data), 48000);
        ASSERT_TRUE(mix) << c.name;
        ASSERT_EQ(mix->frames, 2) << c.name;
        const std::vector<float> want = {0.5f, 0.5f, -1.0f, -1.0f};
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(mix->samples[i], want[i], 1e-6f) << c.name << " sample " << i;
    }
}

TEST(AudioMixer, KeepsTheFirstTwoChannelsAndResamples) {
    // Three channels: left 0.25, right -0.25, a third that must not leak in.
    auto three = ConvertClip(*Clip(3, 3, 48000, 32, Bytes<float>({0.25f, -0.25f, 1.0f})), 48000);
    ASSERT_TRUE(three);
    EXPECT_FLOAT_EQ(three->samples[0], 0.25f);
    EXPECT_FLOAT_EQ(three->samples[1], -0.25f);

    // A ramp at 24 kHz played at 48 kHz: twice the frames, the in-between ones interpolated (SDL's
    // resampler smooths rather than drawing straight lines, so only roughly halfway).
    auto up = ConvertClip(*Clip(3, 1, 24000, 32, Bytes<float>({0.0f, 0.5f, 1.0f, 1.0f})), 48000);
    ASSERT_TRUE(up);
    EXPECT_EQ(up->frames, 8);
    EXPECT_NEAR(up->samples[0], 0.0f, 0.01f);
    EXPECT_GT(up->samples[2], 0.1f);  // frame 1, between 0 and 0.5
    EXPECT_LT(up->samples[2], 0.4f);
    EXPECT_NEAR(up->samples[4], 0.5f, 0.01f);  // frame 2 is the source's frame 1
    for (float v : up->samples) EXPECT_LE(std::abs(v), 1.0f);

    // A clip made in code has no samples: nothing to hear.
    EXPECT_FALSE(ConvertClip(*eng::AudioClip::MakeSilent("quiet", 1.0f), 48000));
}

std::shared_ptr<const MixClip> Constant(float value, int64_t frames) {
    auto clip = std::make_shared<MixClip>();
    clip->frames = frames;
    clip->samples.assign(static_cast<size_t>(frames) * 2, value);
    return clip;
}

struct Voice {
    uint64_t id;
    std::shared_ptr<const MixClip> clip;
    float gain;
    bool loop;
    double start;
};

void Sync(AudioMixer& mixer, const std::vector<Voice>& voices, double now) {
    mixer.BeginSync();
    for (const Voice& v : voices) mixer.SyncVoice(v.id, v.clip, v.gain, v.loop, v.start, now);
    mixer.EndSync();
}

TEST(AudioMixer, SumsVoicesWithTheirGainAndClampsTheResult) {
    AudioMixer mixer(100);
    auto music = Constant(0.5f, 1000), shot = Constant(0.4f, 3);
    Sync(mixer, {{1, music, 0.5f, true, 0}, {2, shot, 1.0f, false, 0}}, 0);
    std::vector<float> out(10);
    mixer.Mix(out.data(), 5);
    // Music at a quarter, the shot's three frames on top, then the music alone.
    const float want[] = {0.65f, 0.65f, 0.65f, 0.25f, 0.25f};
    for (int i = 0; i < 5; ++i) {
        EXPECT_NEAR(out[i * 2], want[i], 1e-6f) << i;
        EXPECT_NEAR(out[i * 2 + 1], want[i], 1e-6f) << i;
    }
    // Loud voices together stay within full scale.
    Sync(mixer, {{3, Constant(0.9f, 10), 1.0f, false, 0}, {4, Constant(0.9f, 10), 1.0f, false, 0}}, 0);
    mixer.Mix(out.data(), 5);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_EQ(mixer.voiceCount(), 2);  // the voices not named again were dropped
}

TEST(AudioMixer, LoopsWrapOneShotsEndAndSeeksFollowTheStartTime) {
    AudioMixer mixer(10);
    auto ramp = std::make_shared<MixClip>();
    ramp->frames = 4;
    for (float v : {0.1f, 0.2f, 0.3f, 0.4f}) ramp->samples.insert(ramp->samples.end(), {v, v});
    Sync(mixer, {{1, ramp, 1.0f, true, 0}, {2, ramp, 1.0f, false, 0}}, 0);
    std::vector<float> out(12);
    mixer.Mix(out.data(), 6);
    const float want[] = {0.2f, 0.4f, 0.6f, 0.8f, 0.1f, 0.2f};  // both, then the loop alone from its start
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(out[i * 2], want[i], 1e-6f) << i;

    // The looping voice's start moved 0.1 s back at 1.0 s: it continues at frame (1.0 - 0.9) * 10 = 1.
    Sync(mixer, {{1, ramp, 1.0f, true, 0.9}}, 1.0);
    mixer.Mix(out.data(), 2);
    EXPECT_NEAR(out[0], 0.2f, 1e-6f);
    EXPECT_NEAR(out[2], 0.3f, 1e-6f);

    // Muted, it stays in step: two frames on it is at frame 1 (3, then 5 wrapped), where real time says.
    Sync(mixer, {{1, ramp, 0.0f, true, 0.9}}, 1.2);
    mixer.Mix(out.data(), 2);
    EXPECT_EQ(out[0], 0.0f);
    Sync(mixer, {{1, ramp, 1.0f, true, 0.9}}, 1.4);
    mixer.Mix(out.data(), 1);
    EXPECT_NEAR(out[0], 0.2f, 1e-6f);
}

TEST(AudioMixer, HearsAtMostItsVoiceCountAndNothingWithoutAClip) {
    AudioMixer mixer(100);
    std::vector<Voice> voices;
    for (uint64_t id = 1; id <= AudioMixer::kMaxVoices + 5; ++id)
        voices.push_back({id, Constant(0.001f, 10), 1, false, 0});
    voices.push_back({999, nullptr, 1, false, 0});
    Sync(mixer, voices, 0);
    EXPECT_EQ(mixer.voiceCount(), AudioMixer::kMaxVoices);
    std::vector<float> out(2);
    mixer.Mix(out.data(), 1);
    EXPECT_NEAR(out[0], 0.001f * AudioMixer::kMaxVoices, 1e-5f);
}

}  // namespace
