#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>

#include "app/desktop/audio/AudioMixer.h"

namespace desktop {

// The sound of the player: an SDL audio device fed by an AudioMixer, which each frame is told the
// engine's voices (the looping music and the one-shots) with their volumes. Without a device it
// stays closed and Sync does nothing, so the game plays silently.
class AudioOutput {
public:
    AudioOutput() = default;
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // Opens the default output device (SDL's audio must be initialised); false with `error` set when
    // there is none.
    bool Open(std::string& error);
    bool isOpen() const { return device_ != 0; }
    // Hands the voices of `audio` to the mixer at real time `now` (the engine's unscaled time).
    // Clips are converted on first use and kept while they exist.
    void Sync(const eng::Audio& audio, double now);
    // Stops and resumes the device's output (the window minimised and back).
    void SetPaused(bool paused);
    // Clips converted and kept, the output rate and the voices mixed now (for statistics).
    size_t clipCount() const { return clips_.size(); }
    int outputRate() const { return mixer_ ? mixer_->outputRate() : 0; }
    int voiceCount();

private:
    struct ClipEntry {
        std::weak_ptr<eng::AudioClip> clip;
        std::shared_ptr<const MixClip> mix;
    };
    const std::shared_ptr<const MixClip>& Converted(const std::shared_ptr<eng::AudioClip>& clip);
    static void Callback(void* self, uint8_t* stream, int bytes);

    uint32_t device_ = 0;
    std::unique_ptr<AudioMixer> mixer_;
    std::unordered_map<const eng::AudioClip*, ClipEntry> clips_;
    int64_t syncs_ = 0;
};

}  // namespace desktop
