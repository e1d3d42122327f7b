#pragma once
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/core/Ref.h"
#include "engine/world/Component.h"
#include "engine/world/Engine.h"

// Sound: clips, sources, the listener and the per-engine audio service.
// Sounds run on real time: time scale 0 (a paused game) does not pause or stretch them, as the
// desktop player's mixer plays them at the wall rate anyway. Headless nothing is heard; every play and
// stop is recorded in the journal (channel "audio").
namespace eng {

// A sound asset read from a RIFF/WAVE file (extension ".wav"): integer PCM of 8, 16, 24 or 32 bits,
// or 32-bit float. The header is read here; a file whose header is unusable loads as null with the
// asset store's error line.
class AudioClip final : public Asset {
public:
    // A clip of the given format and sample-data size in bytes, with no samples kept (silence).
    AudioClip(int channels, int frequency, int bitsPerSample, uint64_t dataBytes);
    ~AudioClip() override;

    // A silent clip of `seconds` length made in code (tests, generated sounds).
    static std::shared_ptr<AudioClip> MakeSilent(std::string name, float seconds, int channels = 1,
                                                 int frequency = 44100);
    // Parses a whole WAV file's bytes; null with `error` set when the header is unusable.
    static std::shared_ptr<AudioClip> FromWav(std::span<const uint8_t> bytes, std::string& error);

    int channels() const { return channels_; }
    // Sample rate in frames per second.
    int frequency() const { return frequency_; }
    int bitsPerSample() const { return bitsPerSample_; }
    // WAVE format tag: 1 integer PCM, 3 float.
    int formatTag() const { return formatTag_; }
    // Size of the sample data in bytes, as the data chunk gives it.
    uint64_t dataBytes() const { return dataBytes_; }
    // Number of sample frames (one sample per channel each).
    int64_t samples() const { return frames_; }
    // Length in seconds: frames / frequency.
    float length() const { return length_; }
    // The interleaved sample data as stored in the file (empty for clips made in code).
    const std::vector<uint8_t>& pcm() const { return pcm_; }
    // The file the clip was read from (empty for clips made in code).
    const std::filesystem::path& path() const { return path_; }

private:
    friend struct AudioClipLoader;
    int channels_ = 1;
    int frequency_ = 44100;
    int bitsPerSample_ = 16;
    int formatTag_ = 1;
    uint64_t dataBytes_ = 0;
    int64_t frames_ = 0;
    float length_ = 0;
    std::vector<uint8_t> pcm_;
    std::filesystem::path path_;
};

class AudioSource;

// One sound being played: what the mixer needs, kept in the audio service's list.
struct AudioVoice {
    uint64_t id = 0;                  // unique within the engine, in play order
    std::shared_ptr<AudioClip> clip;  // held while the voice plays
    float volume = 1;   // the main clip follows its source's volume, a one-shot keeps its own (before
                        // the master volume and the source's mute, which the mixer applies)
    bool loop = false;  // plays until stopped
    bool oneShot = false;
    double startTime = 0;     // real time at which it started
    Ref<AudioSource> source;  // the source that plays it
};

// Plays clips from an object: one main clip (Play/Stop, optionally looping) and any number of
// overlapping one-shots. Must be enabled on an active object to play; disabling it (or destroying
// its object) stops everything it plays.
class AudioSource : public Component {
public:
    std::shared_ptr<AudioClip> clip;  // the main clip
    bool loop = false;                // whether the main clip repeats until Stop (read at Play)
    bool playOnAwake = false;         // plays the main clip whenever the source becomes enabled
    bool mute = false;                // kept for the mixer; a muted source still "plays"

    // Volume in 0..1; values outside are clamped, NaN reads as 0.
    float volume() const { return volume_; }
    void SetVolume(float volume);

    // (Re)starts the main clip from its beginning. Without a clip, or on a disabled source, logs one
    // warning and does nothing.
    void Play();
    // Stops the main clip and every one-shot of this source.
    void Stop();
    // Plays `clip` once over whatever is playing, at volume() * volumeScale as of this call (a negative
    // or NaN scale counts as 0). Stop ends it; Play does not.
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);

    // Whether the main clip or any one-shot is still within its length (a looping main clip: until Stop).
    bool isPlaying() const;
    // Seconds into the main clip (wrapped for a looping one); 0 when it is not playing.
    float time() const;
    // Moves the playing main clip to `seconds` (clamped into the clip).
    void SetTime(float seconds);

    // playOnAwake plays here; OnDisable stops everything the source plays.
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Audio;
    bool MainActive(double now) const;

    float volume_ = 1;
    bool mainPlaying_ = false;
    bool mainLoop_ = false;
    double mainStart_ = 0;
    float mainLength_ = 0;
    double oneShotsEnd_ = 0;  // real time at which the last one-shot ends
};

// The ears of the scene (a marker: the mixer hears everything). Also the master volume.
class AudioListener : public Component {
public:
    // The master volume of the current engine, 0..1 (clamped); recorded in the journal when changed.
    static float volume();
    static void SetVolume(float volume);
};

// The audio service of an engine: the list of voices playing, pruned at the start of each frame
// (after the clocks advance), for the mixer of the desktop player. Reached with
// engine.Service<Audio>().
class Audio final : public EngineService {
public:
    explicit Audio(Engine& engine);

    // The voices playing now, in play order. Ended ones are dropped at the next frame's start, so a
    // voice may outlive its length by less than one frame here; use IsPlaying for the exact answer.
    const std::vector<AudioVoice>& voices() const { return voices_; }
    // Whether `voice` is still within its length at real time `now`.
    static bool IsPlaying(const AudioVoice& voice, double now);
    // Master volume 0..1.
    float masterVolume() const { return masterVolume_; }
    void SetMasterVolume(float volume);

    // --- used by AudioSource ---
    // Adds a voice and records the play in the journal.
    void StartVoice(AudioSource& source, std::shared_ptr<AudioClip> clip, float volume, bool loop,
                    bool oneShot);
    // Drops the voices of `source` (only its main clip's when mainOnly); returns how many.
    size_t StopVoices(const AudioSource& source, bool mainOnly);
    // Sets the volume of the main voice of `source`.
    void SetMainVolume(const AudioSource& source, float volume);
    // Moves the start time of the main voice of `source`.
    void SetMainStart(const AudioSource& source, double startTime);

private:
    void Prune();

    Engine& engine_;
    std::vector<AudioVoice> voices_;
    uint64_t nextId_ = 1;
    float masterVolume_ = 1;
};

// Registers the kinds of this file (asset kind ".wav"; components "AudioSource", "AudioListener").
// Idempotent; run by RegisterEngineKinds.
void RegisterAudioKinds();

}  // namespace eng
