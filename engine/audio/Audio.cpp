/*
 * Parses WAV files into clips and keeps a list of the voices that should be sounding, without
 * mixing any sound here. An AudioSource tracks its main clip and the latest end of its one-shots
 * for its own queries, and mirrors each start, stop, volume change and seek into the Audio
 * service's voice list. Both sides use the engine's unscaled time, so they agree on when a clip
 * ends. Finished voices stay in the list until Prune runs in the physics phase. RegisterAudioKinds
 * connects the loader and the components to their registries.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include <fmt/format.h>

#include "engine/assets/Assets.h"
#include "engine/core/Journal.h"
#include "engine/core/JsonFile.h"
#include "engine/core/Log.h"
#include "engine/data/Fields.h"
#include "engine/render/Renderers.h"

namespace eng {
namespace {

// WAV numbers are little-endian: the bytes 44 AC give 44100.
uint16_t U16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
// The array type admits only four-character literals; the closing zero is not compared.
bool Tag(const uint8_t* p, const char (&tag)[5]) {
    return std::equal(p, p + 4, tag);
}
std::string TagText(const uint8_t* p) {
    std::string s;
    // Unprintable bytes become '?', so a damaged tag can't spoil the error line.
    for (int i = 0; i < 4; ++i) s += (p[i] >= 32 && p[i] < 127) ? static_cast<char>(p[i]) : '?';
    return s;
}

float Clamp01(float v) {
    return v >= 0 ? (v <= 1 ? v : 1) : 0;
}  // NaN fails both tests: 0

// The same clock that StartVoice stamps voices with; MainActive and IsPlaying would disagree if
// the two differed.
double Now() {
    return Engine::Get().time().unscaledTime;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// AudioClip

AudioClip::AudioClip(int channels, int frequency, int bitsPerSample, uint64_t dataBytes)
    : channels_(std::max(channels, 1)),
      frequency_(std::max(frequency, 1)),
      bitsPerSample_(std::max(bitsPerSample, 8)),
      dataBytes_(dataBytes) {
    // Never zero, because the initialisers force at least one channel and 8 bits. Stereo at 16
    // bits takes 4 bytes a frame, so 176400 bytes are 44100 frames, or one second at 44100 Hz. A
    // trailing partial frame is dropped.
    const uint64_t frameBytes = static_cast<uint64_t>(channels_) * static_cast<uint64_t>(bitsPerSample_ / 8);
    frames_ = static_cast<int64_t>(dataBytes_ / frameBytes);
    length_ = static_cast<float>(static_cast<double>(frames_) / frequency_);
}

AudioClip::~AudioClip() = default;

std::shared_ptr<AudioClip> AudioClip::MakeSilent(std::string name, float seconds, int channels,
                                                 int frequency) {
    // Written as a negated test so that NaN becomes 0 along with negative lengths.
    if (!(seconds >= 0)) seconds = 0;
    channels = std::max(channels, 1);
    frequency = std::max(frequency, 1);
    // Frames first, so a length beyond what the format can count stays finite.
    const double frames = std::min(std::floor(static_cast<double>(seconds) * frequency), 1e15);
    // Only the byte count is given and no samples are stored. At 22050 Hz in mono, 1.5 seconds are
    // 33075 frames, or 66150 bytes.
    auto clip = std::make_shared<AudioClip>(
        channels, frequency, 16, static_cast<uint64_t>(frames) * static_cast<uint64_t>(channels) * 2);
    clip->SetName(std::move(name));
    return clip;
}

// Walks the chunks until both the format and the data are known, in either order, then validates
// the format before making the clip. Each failure returns null with the reason in error.
std::shared_ptr<AudioClip> AudioClip::FromWav(std::span<const uint8_t> bytes, std::string& error) {
    const uint8_t* b = bytes.data();
    const size_t size = bytes.size();
    if (size < 12 || !Tag(b, "RIFF") || !Tag(b + 8, "WAVE")) {
        error = "not a RIFF/WAVE file";
        return nullptr;
    }
    bool haveFmt = false, haveData = false;
    int tag = 0, channels = 0, bits = 0, blockAlign = 0;
    uint32_t rate = 0;
    size_t dataOffset = 0;
    uint32_t dataSize = 0;
    size_t pos = 12;
    // Chunks after the second of the two are not looked at, so trailing damage doesn't reject a
    // file.
    while (pos + 8 <= size && !(haveFmt && haveData)) {
        const uint8_t* chunk = b + pos;
        const uint32_t chunkSize = U32(chunk + 4);
        const size_t body = pos + 8;
        // The loop condition guarantees that body is within the file, so the subtraction can't
        // wrap. Every later read inside the chunk relies on this test.
        if (chunkSize > size - body) {
            error = fmt::format("chunk '{}' claims {} bytes but only {} remain in the file", TagText(chunk),
                                chunkSize, size - body);
            return nullptr;
        }
        // Chunks with other tags are stepped over.
        if (Tag(chunk, "fmt ")) {
            if (chunkSize < 16) {
                error = fmt::format("fmt chunk is {} bytes, fewer than 16", chunkSize);
                return nullptr;
            }
            const uint8_t* f = b + body;
            // Offsets within the chunk: format at 0, channels at 2, rate at 4, block align at 12
            // and bits at 14. The byte rate at 8 is not read.
            tag = U16(f);
            channels = U16(f + 2);
            rate = U32(f + 4);
            blockAlign = U16(f + 12);
            bits = U16(f + 14);
            // The extensible form keeps the real format in the first two bytes of its sub-format.
            if (tag == 0xFFFE && chunkSize >= 40) tag = U16(f + 24);
            haveFmt = true;
        } else if (Tag(chunk, "data")) {
            dataOffset = body;
            dataSize = chunkSize;
            haveData = true;
        }
        // Chunks are padded to an even size.
        pos = body + chunkSize + (chunkSize & 1u);
    }
    if (!haveFmt) {
        error = "no fmt chunk";
        return nullptr;
    }
    if (!haveData) {
        error = "no data chunk";
        return nullptr;
    }
    if (tag != 1 && tag != 3) {
        error = fmt::format("sample format {} is neither integer PCM (1) nor float (3)", tag);
        return nullptr;
    }
    // Integer samples may have 8, 16, 24 or 32 bits, float samples 32 or 64.
    const bool bitsOk =
        tag == 1 ? (bits == 8 || bits == 16 || bits == 24 || bits == 32) : (bits == 32 || bits == 64);
    if (!bitsOk) {
        error = fmt::format("{} bits per sample is not supported", bits);
        return nullptr;
    }
    if (channels < 1) {
        error = "no channels";
        return nullptr;
    }
    // The upper bound also makes the later cast to int lossless.
    if (rate == 0 || rate > 1'000'000) {
        error = fmt::format("sample rate {} is out of range", rate);
        return nullptr;
    }
    // One frame must be exactly its samples with no padding: 2 channels of 16 bits need a block
    // align of 4. The clip's frame count is computed on that basis.
    if (blockAlign != channels * (bits / 8)) {
        error =
            fmt::format("block align {} does not match {} channels of {} bits", blockAlign, channels, bits);
        return nullptr;
    }
    auto clip = std::make_shared<AudioClip>(channels, static_cast<int>(rate), bits, dataSize);
    clip->formatTag_ = tag;
    // The samples are copied, so the clip doesn't depend on the caller's buffer. The range was
    // checked against the file size in the chunk loop.
    clip->pcm_.assign(b + dataOffset, b + dataOffset + dataSize);
    return clip;
}

struct AudioClipLoader {
    static std::shared_ptr<Object> Load(const AssetFile& file, std::string& error) {
        std::ifstream in(file.path, std::ios::binary);
        if (!in) {
            error = "cannot open the file";
            return nullptr;
        }
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto clip = AudioClip::FromWav(bytes, error);
        // FromWav sees only bytes, so the path is filled in here; clips parsed from memory get
        // none from it.
        if (clip) clip->path_ = file.path;
        return clip;
    }
};

// ---------------------------------------------------------------------------------------------------
// AudioSource

void AudioSource::SetVolume(float volume) {
    // The volume is stored even when nothing plays. A running main voice follows it, while
    // one-shots keep the volume they started with.
    volume_ = Clamp01(volume);
    if (mainPlaying_)
        if (Audio* audio = Engine::Get().FindService<Audio>()) audio->SetMainVolume(*this, volume_);
}

bool AudioSource::MainActive(double now) const {
    // A looping clip has no end of its own; any other is over as soon as its full length has
    // passed.
    return mainPlaying_ && (mainLoop_ || now - mainStart_ < mainLength_);
}

// Restarts the main clip from the beginning, leaving one-shots running. Without a clip, or when
// disabled, it warns and leaves the current state as it was.
void AudioSource::Play() {
    if (!clip) {
        Log::Warning(fmt::format("AudioSource on '{}': Play without a clip", gameObject().Name()));
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::Warning(
            fmt::format("AudioSource on '{}': cannot play a disabled audio source", gameObject().Name()));
        return;
    }
    Audio& audio = Engine::Get().Service<Audio>();
    // The old main voice has to go before StartVoice, since this call would remove the new one
    // too.
    audio.StopVoices(*this, true);
    mainPlaying_ = true;
    // Loop and length are copied at the start, so changing the loop or clip field later doesn't
    // alter the sound that is running.
    mainLoop_ = loop;
    mainStart_ = Now();
    mainLength_ = clip->length();
    audio.StartVoice(*this, clip, volume_, loop, false);
}

void AudioSource::Stop() {
    mainPlaying_ = false;
    // Zero means that no one-shot is pending, which isPlaying uses for its early return.
    oneShotsEnd_ = 0;
    // Passing false removes one-shots as well as the main voice.
    if (Audio* audio = Engine::Get().FindService<Audio>()) audio->StopVoices(*this, false);
    if (Journal::Active())
        Journal::Record("audio",
                        {{"stop", clip ? clip->Name() : std::string()}, {"source", gameObject().Name()}});
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> oneShot, float volumeScale) {
    if (!oneShot) {
        Log::Warning(fmt::format("AudioSource on '{}': PlayOneShot without a clip", gameObject().Name()));
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::Warning(
            fmt::format("AudioSource on '{}': cannot play a disabled audio source", gameObject().Name()));
        return;
    }
    // NaN, negative and infinite scales count as silence. Scales above 1 are kept, so a one-shot
    // can be louder than the source's volume.
    if (!(volumeScale >= 0) || !std::isfinite(volumeScale)) volumeScale = 0;
    const double now = Now();
    // Only the latest end is kept. A 2 second clip started at 10 sets it to 12, and a half-second
    // clip started at 11 leaves it there.
    oneShotsEnd_ = std::max(oneShotsEnd_, now + oneShot->length());
    // oneShot is moved away here, so its length has to be read first.
    Engine::Get().Service<Audio>().StartVoice(*this, std::move(oneShot), volume_ * volumeScale, false, true);
}

bool AudioSource::isPlaying() const {
    // Idle sources answer without asking for the clock.
    if (!mainPlaying_ && oneShotsEnd_ == 0) return false;
    const double now = Now();
    return MainActive(now) || now < oneShotsEnd_;
}

float AudioSource::time() const {
    const double now = Now();
    // The length test also keeps fmod from dividing by zero for an empty looping clip.
    if (!MainActive(now) || mainLength_ <= 0) return 0;
    const double t = now - mainStart_;
    // A 4 second loop started at 10 stands at 1 when the clock reads 19.
    return static_cast<float>(mainLoop_ ? std::fmod(t, static_cast<double>(mainLength_)) : t);
}

void AudioSource::SetTime(float seconds) {
    const double now = Now();
    if (!MainActive(now)) return;
    if (!(seconds >= 0)) seconds = 0;
    // Seeking to the full length ends a clip that doesn't loop and puts a looping one back at 0.
    seconds = std::min(seconds, mainLength_);
    // A position is stored as a shifted start: seeking to 3 when the clock reads 20 sets the start
    // to 17. The voice gets the same value, so both end together.
    mainStart_ = now - seconds;
    if (Audio* audio = Engine::Get().FindService<Audio>()) audio->SetMainStart(*this, mainStart_);
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    // Asked before the state is cleared, since the journal entry below is written only if
    // something was still sounding.
    const bool was = isPlaying();
    mainPlaying_ = false;
    oneShotsEnd_ = 0;
    if (Audio* audio = Engine::Get().FindService<Audio>()) audio->StopVoices(*this, false);
    if (was && Journal::Active())
        Journal::Record("audio",
                        {{"stop", clip ? clip->Name() : std::string()}, {"source", gameObject().Name()}});
}

// ---------------------------------------------------------------------------------------------------
// AudioListener

float AudioListener::volume() {
    return Engine::Get().Service<Audio>().masterVolume();
}

void AudioListener::SetVolume(float volume) {
    Engine::Get().Service<Audio>().SetMasterVolume(volume);
}

// ---------------------------------------------------------------------------------------------------
// Audio

Audio::Audio(Engine& engine) : engine_(engine) {
    voices_.reserve(32);
    // The earliest point of a frame after the clocks advance: the list is exact for the rest of it.
    engine.AddPhaseHandler(Engine::Phase::Physics, [this] { Prune(); });
}

// A voice whose source reference is empty counts as finished, even a looping one.
bool Audio::IsPlaying(const AudioVoice& voice, double now) {
    if (!voice.source) return false;
    return voice.loop || (voice.clip && now - voice.startTime < voice.clip->length());
}

void Audio::SetMasterVolume(float volume) {
    masterVolume_ = Clamp01(volume);
    Journal::Record("audio", {{"listenerVolume", JsonFromFloat(masterVolume_)}});
}

// Appends a voice without looking for an existing one, so replacing the main voice is up to the
// caller. The clip must not be null, as its name is read for the journal; Play and PlayOneShot
// check that first.
void Audio::StartVoice(AudioSource& source, std::shared_ptr<AudioClip> clip, float volume, bool loop,
                       bool oneShot) {
    // Sounds are played on hits, many a frame: the entry is built only when it goes somewhere.
    if (Journal::Active())
        Journal::Record("audio", {{"play", clip->Name()},
                                  {"source", source.gameObject().Name()},
                                  {"volume", JsonFromFloat(volume)},
                                  {"loop", loop},
                                  {"oneShot", oneShot}});
    AudioVoice v;
    v.id = nextId_++;
    v.clip = std::move(clip);
    v.volume = volume;
    v.loop = loop;
    v.oneShot = oneShot;
    v.startTime = engine_.time().unscaledTime;
    v.source = Ref<AudioSource>(&source);
    voices_.push_back(std::move(v));
}

size_t Audio::StopVoices(const AudioSource& source, bool mainOnly) {
    // Voices are matched by object id. With mainOnly set, one-shots of the source are left alone.
    const ObjectId id = source.Id();
    return std::erase_if(
        voices_, [&](const AudioVoice& v) { return v.source.Id() == id && (!mainOnly || !v.oneShot); });
}

void Audio::SetMainVolume(const AudioSource& source, float volume) {
    const ObjectId id = source.Id();
    // One-shots are passed over, since their volume was fixed when they started.
    for (AudioVoice& v : voices_)
        if (!v.oneShot && v.source.Id() == id) v.volume = volume;
}

void Audio::SetMainStart(const AudioSource& source, double startTime) {
    const ObjectId id = source.Id();
    // IsPlaying measures from startTime, so moving it also moves the moment Prune drops the voice.
    for (AudioVoice& v : voices_)
        if (!v.oneShot && v.source.Id() == id) v.startTime = startTime;
}

void Audio::Prune() {
    if (voices_.empty()) return;
    const double now = engine_.time().unscaledTime;
    // The time is read once, so all voices are judged at the same instant.
    std::erase_if(voices_, [now](const AudioVoice& v) { return !IsPlaying(v, now); });
}

// ---------------------------------------------------------------------------------------------------
// Registration

void RegisterAudioKinds() {
    Assets::RegisterKind<AudioClip>(".wav", &AudioClipLoader::Load);
    FieldInfo volume;
    volume.name = "volume";
    // Volume is read through the setter and not as a plain field, so values from data are clamped
    // to 0..1 like those set in code.
    volume.read = [](Component& c, const nlohmann::json& j, LoadContext& ctx) {
        static_cast<AudioSource&>(c).SetVolume(detail::ReadFloat(j, ctx));
    };
    // Cloning takes the same route, which leaves the copy's playing state alone.
    volume.copy = [](const Component& src, Component& dst, const CloneMap&) {
        static_cast<AudioSource&>(dst).SetVolume(static_cast<const AudioSource&>(src).volume());
    };
    RegisterKind<AudioSource>("AudioSource", {
                                                 Field("clip", &AudioSource::clip),
                                                 std::move(volume),
                                                 Field("loop", &AudioSource::loop),
                                                 Field("playOnAwake", &AudioSource::playOnAwake),
                                                 Field("mute", &AudioSource::mute),
                                             });
    RegisterKind<AudioListener>("AudioListener", {});
}

}  // namespace eng
