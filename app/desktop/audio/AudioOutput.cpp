#include "app/desktop/audio/AudioOutput.h"

#include <SDL.h>

namespace desktop {

AudioOutput::~AudioOutput() {
    if (device_) SDL_CloseAudioDevice(device_);
}

bool AudioOutput::Open(std::string& error) {
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;  // about 21 ms a buffer: short enough for taps, long enough for a busy frame
    want.callback = &AudioOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // SDL converts to whatever the device wants, so the mixer always sees this format.
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
        error = SDL_GetError();
        return false;
    }
    mixer_ = std::make_unique<AudioMixer>(have.freq);
    device_ = device;
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioOutput::Callback(void* self, uint8_t* stream, int bytes) {
    auto* out = static_cast<AudioOutput*>(self);
    out->mixer_->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

const std::shared_ptr<const MixClip>& AudioOutput::Converted(const std::shared_ptr<eng::AudioClip>& clip) {
    auto it = clips_.find(clip.get());
    if (it == clips_.end() || it->second.clip.expired()) {
        ClipEntry entry{clip, ConvertClip(*clip, mixer_->outputRate())};
        it = clips_.insert_or_assign(clip.get(), std::move(entry)).first;
    }
    return it->second.mix;
}

void AudioOutput::Sync(const eng::Audio& audio, double now) {
    if (!device_) return;
    const float master = audio.masterVolume();
    // Conversion happens outside the lock so the device never waits for it.
    for (const eng::AudioVoice& v : audio.voices())
        if (v.clip) Converted(v.clip);
    SDL_LockAudioDevice(device_);
    mixer_->BeginSync();
    for (const eng::AudioVoice& v : audio.voices()) {
        if (!v.clip) continue;
        const eng::AudioSource* source = v.source.Get();
        const bool muted = source && source->mute;
        mixer_->SyncVoice(v.id, Converted(v.clip), muted ? 0.0f : v.volume * master, v.loop, v.startTime,
                          now);
    }
    mixer_->EndSync();
    SDL_UnlockAudioDevice(device_);
    // Now and then, forget clips that are gone.
    if (++syncs_ % 600 == 0)
        for (auto it = clips_.begin(); it != clips_.end();)
            it = it->second.clip.expired() ? clips_.erase(it) : std::next(it);
}

int AudioOutput::voiceCount() {
    if (!device_) return 0;
    SDL_LockAudioDevice(device_);
    const int n = mixer_->voiceCount();
    SDL_UnlockAudioDevice(device_);
    return n;
}

void AudioOutput::SetPaused(bool paused) {
    if (device_) SDL_PauseAudioDevice(device_, paused ? 1 : 0);
}

}  // namespace desktop
