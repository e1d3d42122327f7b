/*
 * Checks WAV parsing, audio sources, the list of sounding voices and the journal, on an engine
 * whose clock moves only when a test steps it. Clips come from fixture files, from byte vectors
 * put together by Wav and Fmt, or from MakeSilent where just a length matters. The source tests
 * act on an AudioSource and then compare what the source, the voices of the Audio service and the
 * journal say. The journal is static state shared by the whole process, so both fixtures clear it
 * before a test body runs.
 */
#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "engine/EngineKinds.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/core/Journal.h"
#include "engine/data/Fields.h"
#include "engine/platform/Haptics.h"
#include "engine/render/Renderers.h"
#include "engine/world/ComponentRegistry.h"
#include "tests/support/EngineFixture.h"

using eng::AudioClip;
using eng::AudioSource;
using eng::Journal;
using nlohmann::json;

namespace {

class AudioTest : public test::EngineTest {
protected:
    // The data field test looks component kinds up by name, so they must be registered before it
    // runs. The journal is cleared last, so the entry counts in the tests start from zero.
    AudioTest() {
        eng::RegisterEngineKinds();
        assets().SetRoot(std::filesystem::path(MS_TEST_FIXTURES_DIR) / "media");
        Journal::Clear();
    }
    eng::Assets& assets() { return engine().Service<eng::Assets>(); }
    eng::Audio& audio() { return engine().Service<eng::Audio>(); }
    AudioSource* MakeSource(const std::string& name = "Speaker") {
        return engine().CreateObject(name)->AddComponent<AudioSource>();
    }
    // Voices are timed on the unscaled clock, so their startTime has to be compared with this one
    // and not with the scaled game time.
    double now() { return engine().time().unscaledTime; }
};

// --- clips -------------------------------------------------------------------------------------------

TEST_F(AudioTest, WavHeaderGivesFormatAndLength) {
    // The sizes depend on each other: dataBytes is frames * channels * bits / 8, and length is
    // frames / rate. For stereo that gives 2205 * 2 * 2 = 8820 bytes and 2205 / 11025 = 0.2
    // seconds.
    struct Case {
        const char* name;
        int channels, rate, bits;
        uint64_t dataBytes;
        int64_t frames;
        float length;
    };
    // stereo.wav has an odd-sized chunk before "fmt " that the reader must skip with its pad byte.
    for (const Case& c :
         {Case{"beep", 1, 8000, 8, 4000, 4000, 0.5f}, Case{"stereo", 2, 11025, 16, 8820, 2205, 0.2f}}) {
        SCOPED_TRACE(c.name);
        auto clip = assets().Load<AudioClip>(c.name);
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(clip->Name(), c.name);
        EXPECT_EQ(clip->channels(), c.channels);
        EXPECT_EQ(clip->frequency(), c.rate);
        EXPECT_EQ(clip->bitsPerSample(), c.bits);
        EXPECT_EQ(clip->dataBytes(), c.dataBytes);
        EXPECT_EQ(clip->samples(), c.frames);
        EXPECT_FLOAT_EQ(clip->length(), c.length);
        EXPECT_EQ(clip->pcm().size(), c.dataBytes);
    }
}

// A broken file costs one error line that names the asset, and the caller gets null instead of an
// exception. The extra Contains checks make sure that the parser's own reason reaches the log too.
TEST_F(AudioTest, BadWavFilesLoadAsNullWithOneErrorLine) {
    EXPECT_EQ(assets().Load<AudioClip>("badheader"), nullptr);
    EXPECT_EQ(assets().Load<AudioClip>("truncated"), nullptr);
    EXPECT_EQ(log().CountContaining("Asset 'badheader' could not be loaded"), 1);
    EXPECT_TRUE(log().Contains("not a RIFF/WAVE file"));
    EXPECT_EQ(log().CountContaining("Asset 'truncated' could not be loaded"), 1);
    EXPECT_TRUE(log().Contains("claims 10000 bytes"));
}

// Builds a WAV in memory with a given fmt body and data size.
std::vector<uint8_t> Wav(std::vector<uint8_t> fmtBody, uint32_t dataBytes, bool withFmt = true) {
    // The RIFF size field stays zero. The valid file at the end of the next test still loads, so
    // the reader does not depend on this field.
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    // RIFF numbers are little-endian, lowest byte first: 16000 (0x3E80) is written as 80 3E 00 00.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    if (withFmt) {
        out.insert(out.end(), {'f', 'm', 't', ' '});
        u32(static_cast<uint32_t>(fmtBody.size()));
        out.insert(out.end(), fmtBody.begin(), fmtBody.end());
    }
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    u32(dataBytes);
    // The new bytes are zero. No pad byte is added, so dataBytes should be even, as RIFF chunks
    // are aligned to two bytes.
    out.resize(out.size() + dataBytes);
    return out;
}

// Builds the 16 bytes of a plain fmt body (2 + 2 + 4 + 4 + 2 + 2), the least the reader accepts.
// The byte rate is derived as rate * align, but align itself is a parameter, so that a case can
// make it contradict the channels and bits.
std::vector<uint8_t> Fmt(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t align, uint16_t bits) {
    std::vector<uint8_t> f;
    auto put = [&](uint32_t v, int n) {
        for (int i = 0; i < n; ++i) f.push_back(static_cast<uint8_t>(v >> (8 * i)));
    };
    put(tag, 2), put(channels, 2), put(rate, 4), put(rate * align, 4), put(align, 2), put(bits, 2);
    return f;
}

TEST_F(AudioTest, MalformedHeadersAreRefusedWithTheReason) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* reason;
    };
    // Each row is refused for a different reason, and the text must name it. In the block align
    // row, two channels of 16 bits need 4 bytes a frame but the header says 2. The empty row
    // checks that input too short for even the RIFF mark is refused rather than read.
    const Case cases[] = {
        {"no fmt", Wav({}, 4, false), "no fmt chunk"},
        {"short fmt", Wav({1, 0, 1, 0}, 4), "fewer than 16"},
        {"compressed", Wav(Fmt(2, 1, 8000, 1, 8), 4), "sample format 2"},
        {"odd bits", Wav(Fmt(1, 1, 8000, 2, 12), 4), "12 bits"},
        {"zero channels", Wav(Fmt(1, 0, 8000, 0, 16), 4), "no channels"},
        {"zero rate", Wav(Fmt(1, 1, 0, 2, 16), 4), "sample rate 0"},
        {"block align", Wav(Fmt(1, 2, 8000, 2, 16), 4), "block align 2"},
        {"empty", {}, "not a RIFF/WAVE file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_EQ(AudioClip::FromWav(c.bytes, error), nullptr);
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    // The counter-check: a sound header from the same builders must load, so the refusals above
    // come from the bad values and not from Wav or Fmt. 16000 bytes / 4 per frame = 4000 frames,
    // which is 0.5 seconds at 8000 a second.
    std::string error;
    auto ok = AudioClip::FromWav(Wav(Fmt(1, 2, 8000, 4, 16), 16000), error);
    ASSERT_NE(ok, nullptr) << error;
    EXPECT_FLOAT_EQ(ok->length(), 0.5f);
}

// --- sources -----------------------------------------------------------------------------------------

TEST_F(AudioTest, VolumeIsClampedIntoZeroToOne) {
    AudioSource* s = MakeSource();
    // NaN compares false with both bounds, so an ordinary clamp would let it through; here it has
    // to come out as 0. Infinity is treated like any other value that is too large.
    for (auto [in, out] :
         {std::pair{0.3f, 0.3f}, {-1.0f, 0.0f}, {2.0f, 1.0f}, {NAN, 0.0f}, {INFINITY, 1.0f}}) {
        s->SetVolume(in);
        EXPECT_EQ(s->volume(), out) << in;
    }
}

// A one-shot's volume is the source volume times the scale, fixed at the moment of the call: 0.8 *
// 0.5 = 0.4. Lowering the source to 0.2 afterwards affects the second shot, which has no scale of
// its own, and leaves the first at 0.4.
TEST_F(AudioTest, OneShotsOverlapAndKeepTheVolumeOfTheirCall) {
    AudioSource* s = MakeSource();
    auto shortClip = AudioClip::MakeSilent("short", 0.5f);
    auto longClip = AudioClip::MakeSilent("long", 1.0f);
    s->SetVolume(0.8f);
    s->PlayOneShot(shortClip, 0.5f);
    s->SetVolume(0.2f);
    s->PlayOneShot(longClip);
    ASSERT_EQ(audio().voices().size(), 2u);
    EXPECT_FLOAT_EQ(audio().voices()[0].volume, 0.4f);
    EXPECT_FLOAT_EQ(audio().voices()[1].volume, 0.2f);
    EXPECT_TRUE(audio().voices()[0].oneShot);
    EXPECT_TRUE(s->isPlaying());

    StepSeconds(0.6);  // the short one has ended, the long one goes on
    EXPECT_TRUE(s->isPlaying());
    ASSERT_EQ(audio().voices().size(), 1u);
    EXPECT_EQ(audio().voices()[0].clip, longClip);

    // 0.6 + 0.5 = 1.1 seconds have passed, beyond the long clip's 1.0. With no main clip playing,
    // isPlaying depends on the one-shots alone and turns false with the last of them.
    StepSeconds(0.5);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(audio().voices().empty());
}

TEST_F(AudioTest, StopEndsTheMainClipAndEveryOneShot) {
    AudioSource* s = MakeSource();
    s->clip = AudioClip::MakeSilent("music", 10.0f);
    s->Play();
    s->PlayOneShot(AudioClip::MakeSilent("a", 2.0f));
    s->PlayOneShot(AudioClip::MakeSilent("b", 3.0f));
    Step();
    // The main clip and the two one-shots each hold a voice. The shortest lasts 2 seconds, so none
    // can have run out by itself before Stop is called.
    ASSERT_EQ(audio().voices().size(), 3u);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(audio().voices().empty());
    EXPECT_EQ(s->time(), 0.0f);
    // Nothing comes back later either.
    Step(5);
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, PlayStopsOnlyTheMainClip) {
    AudioSource* s = MakeSource();
    s->clip = AudioClip::MakeSilent("music", 10.0f);
    s->Play();
    s->PlayOneShot(AudioClip::MakeSilent("shot", 5.0f));
    StepSeconds(1.0);
    s->Play();  // restarts the main clip; the one-shot plays on
    EXPECT_EQ(s->time(), 0.0f);
    ASSERT_EQ(audio().voices().size(), 2u);
    // The restart drops the old main voice and appends a new one, so the one-shot moves up to
    // index 0. Code that keeps an index into voices() across a Play would then point at another
    // sound.
    EXPECT_TRUE(audio().voices()[0].oneShot);
    EXPECT_FALSE(audio().voices()[1].oneShot);
    EXPECT_DOUBLE_EQ(audio().voices()[1].startTime, now());
}

TEST_F(AudioTest, LoopKeepsPlayingUntilStopAndTimeWraps) {
    AudioSource* s = MakeSource();
    s->clip = AudioClip::MakeSilent("loop", 0.5f);
    s->loop = true;
    s->Play();
    // 3.25 seconds are six full passes of 0.5 seconds plus 0.25, which is the wrapped time
    // expected below. The loop stays a single voice instead of adding one per pass.
    StepSeconds(3.25, 0.25);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.25f, 1e-4);
    ASSERT_EQ(audio().voices().size(), 1u);
    EXPECT_TRUE(audio().voices()[0].loop);
    s->Stop();
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, AClipEndsAfterItsLengthOnRealTimeEvenWhenTheGameIsPaused) {
    AudioSource* s = MakeSource();
    s->clip = AudioClip::MakeSilent("sfx", 0.5f);
    // A time scale of 0 stops game time, so a clip timed on it would never end. On real time it is
    // still playing at 0.4 seconds and over at 0.55, past its length of 0.5.
    engine().SetTimeScale(0);
    s->Play();
    StepSeconds(0.4);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_NEAR(s->time(), 0.4f, 0.02f);
    StepSeconds(0.15);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(audio().voices().empty());
}

TEST_F(AudioTest, JournalRecordsEveryPlayAndStop) {
    AudioSource* s = MakeSource("Speaker");
    s->clip = assets().Load<AudioClip>("beep");
    s->SetVolume(0.5f);
    s->Play();
    s->PlayOneShot(assets().Load<AudioClip>("stereo"), 0.5f);
    s->Stop();
    // The recorded volume is the one after scaling, 0.5 * 0.5 = 0.25 for the one-shot. Both
    // volumes are exact in binary, so the floats compare equal to these double literals; a value
    // such as 0.3 would not. Stop writes one entry, for the main clip, and none for the one-shot
    // it cuts off.
    const std::vector<json> expected = {
        {{"play", "beep"}, {"source", "Speaker"}, {"volume", 0.5}, {"loop", false}, {"oneShot", false}},
        {{"play", "stereo"}, {"source", "Speaker"}, {"volume", 0.25}, {"loop", false}, {"oneShot", true}},
        {{"stop", "beep"}, {"source", "Speaker"}},
    };
    EXPECT_EQ(Journal::Entries("audio"), expected);
}

TEST_F(AudioTest, ADisabledSourceCannotPlayAndDisablingStopsIt) {
    AudioSource* s = MakeSource();
    s->clip = AudioClip::MakeSilent("music", 10.0f);
    s->Play();
    s->PlayOneShot(AudioClip::MakeSilent("shot", 5.0f));
    // Deactivating the object has to end the main clip and the one-shot alike, though nobody calls
    // Stop.
    s->gameObject().SetActive(false);
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(audio().voices().empty());

    s->Play();
    EXPECT_FALSE(s->isPlaying());
    EXPECT_TRUE(log().Contains("cannot play a disabled audio source"));

    // The clip is removed and the object activated again, so this Play gets past the disabled
    // check and reaches the one for a missing clip. Both cases log a message and start nothing.
    s->clip = nullptr;
    s->gameObject().SetActive(true);
    s->Play();
    EXPECT_TRUE(log().Contains("Play without a clip"));
    EXPECT_FALSE(s->isPlaying());
}

TEST_F(AudioTest, PlayOnAwakePlaysWhenTheSourceBecomesEnabled) {
    // An object under construction does not enable its components until FinishBuilding, which
    // leaves time to set clip, playOnAwake and loop first. The single journal entry shows that
    // playback started exactly once.
    eng::GameObject* go = engine().CreateBuilding("Ambience");
    auto* s = go->AddComponent<AudioSource>();
    s->clip = AudioClip::MakeSilent("wind", 2.0f);
    s->playOnAwake = true;
    s->loop = true;
    EXPECT_FALSE(s->isPlaying());
    engine().FinishBuilding(go);
    EXPECT_TRUE(s->isPlaying());
    EXPECT_EQ(Journal::Count("audio"), 1u);
}

TEST_F(AudioTest, DestroyingTheObjectDropsItsVoices) {
    AudioSource* s = MakeSource();
    // The clip lasts 5 seconds, far longer than one Step, so the voice can only vanish because its
    // object was destroyed.
    s->PlayOneShot(AudioClip::MakeSilent("shot", 5.0f));
    engine().Destroy(&s->gameObject());
    Step();
    EXPECT_TRUE(audio().voices().empty());
}

TEST_F(AudioTest, DataFieldsReadTheClipByNameAndClampVolume) {
    const eng::ComponentKind* kind = eng::ComponentRegistry::ByName("AudioSource");
    ASSERT_NE(kind, nullptr);
    ASSERT_NE(eng::ComponentRegistry::ByName("AudioListener"), nullptr);
    // The context resolves asset names through this callback, which is how the string "beep"
    // becomes a clip while the field is read.
    eng::LoadContext ctx("scene.json",
                         [this](std::type_index k, const std::string& n) { return assets().Load(k, n); });
    AudioSource* s = MakeSource();
    const json fields = {
        {"clip", "beep"}, {"volume", 3}, {"loop", true}, {"playOnAwake", true}, {"mute", true}};
    for (const auto& [key, value] : fields.items()) kind->FindField(key)->read(*s, value, ctx);
    // Compares pointers, so it relies on Assets handing out the same clip object for repeated
    // loads of one name.
    EXPECT_EQ(s->clip, assets().Load<AudioClip>("beep"));
    EXPECT_EQ(s->volume(), 1.0f);
    EXPECT_TRUE(s->loop && s->playOnAwake && s->mute);

    kind->FindField("clip")->read(*s, "nosuchclip", ctx);  // a missing asset is tolerated
    EXPECT_EQ(s->clip, nullptr);
    // An unknown name merely yields null, but a value of the wrong JSON type is a mistake in the
    // data and throws.
    EXPECT_THROW(kind->FindField("clip")->read(*s, 5, ctx), eng::DataError);

    s->clip = assets().Load<AudioClip>("beep");
    s->SetVolume(0.25f);
    // The copy shares the clip object with its source and takes over the volume, which is private
    // to SetVolume and volume() and so is easily missed when copying.
    eng::GameObject* copy = engine().Instantiate(s->gameObject());
    auto* c = copy->GetComponent<AudioSource>();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->clip, s->clip);
    EXPECT_EQ(c->volume(), 0.25f);
}

// The listener's volume is static and ends up as the master volume of the Audio service. Each call
// adds a journal entry, including the one whose value was clamped.
TEST_F(AudioTest, ListenerVolumeIsClampedAndRecorded) {
    eng::AudioListener::SetVolume(1.5f);
    EXPECT_EQ(eng::AudioListener::volume(), 1.0f);
    eng::AudioListener::SetVolume(0.0f);
    EXPECT_EQ(audio().masterVolume(), 0.0f);
    EXPECT_EQ(Journal::Count("audio"), 2u);
}

// --- journal and haptics ------------------------------------------------------------------------------

class JournalTest : public ::testing::Test {
protected:
    JournalTest() { Journal::Clear(); }
    // The sink and the keep setting are static and outlive a test. The sink below captures a local
    // vector by reference, so it must be taken out before another test records anything. Doing it
    // in the destructor covers a test that ends early on a failed assertion.
    ~JournalTest() override {
        Journal::SetSink({});
        Journal::SetKeepEntries(true);
    }
};

TEST_F(JournalTest, KeepsEntriesInOrderAndFeedsTheSink) {
    std::vector<std::string> seen;
    Journal::SetSink([&](std::string_view channel, const json& data) {
        seen.push_back(std::string(channel) + data.dump());
    });
    Journal::Record("app", {{"openUrl", "x"}});
    Journal::Record("haptics", {{"haptic", "LightImpact"}});
    Journal::Record("app", {{"quit", true}});
    EXPECT_EQ(Journal::Count("app"), 2u);
    EXPECT_EQ(Journal::Count("audio"), 0u);
    ASSERT_EQ(Journal::Entries().size(), 3u);
    EXPECT_EQ(Journal::Entries()[1].channel, "haptics");
    EXPECT_EQ(seen, (std::vector<std::string>{R"(app{"openUrl":"x"})", R"(haptics{"haptic":"LightImpact"})",
                                              R"(app{"quit":true})"}));
    Journal::Clear();
    EXPECT_TRUE(Journal::Entries().empty());
    // With keeping turned off, entries are no longer stored but still go to the sink. That is why
    // seen reaches 4 while Entries() stays empty; Clear did not remove the sink either.
    Journal::SetKeepEntries(false);
    Journal::Record("app", {});
    EXPECT_TRUE(Journal::Entries().empty());
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(JournalTest, RecordIsSafeFromManyThreads) {
    std::vector<std::thread> threads;
    // Threads 1 and 3 write to "review", 0 and 2 to "android", so each channel gets 2 * 500 = 1000
    // entries. An update lost to a race would show up as a smaller count.
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 500; ++i) Journal::Record(t % 2 ? "review" : "android", {{"i", i}});
        });
    // The counts are final only once every writer has been joined.
    for (auto& th : threads) th.join();
    EXPECT_EQ(Journal::Count("review"), 1000u);
    EXPECT_EQ(Journal::Count("android"), 1000u);
}

TEST_F(JournalTest, HapticsAreRecordedByPresetName) {
    eng::Haptics::Play(eng::HapticPreset::LightImpact);
    eng::Haptics::Play(eng::HapticPreset::HeavyImpact);
    eng::Haptics::Play(eng::HapticPreset::Selection);
    EXPECT_EQ(Journal::Entries("haptics"),
              (std::vector<json>{
                  {{"haptic", "LightImpact"}}, {{"haptic", "HeavyImpact"}}, {{"haptic", "Selection"}}}));
}

}  // namespace
