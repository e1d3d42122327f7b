#pragma once
#include <array>
#include <memory>
#include <string>
#include <unordered_map>

#include "engine/audio/Audio.h"
#include "framework/Define.h"

// Plays the game's sounds on two channels: looping background music and overlapping effects.
// Nothing is loaded or played while the sound switch is off.
class SoundManager {
public:
    // Creates "@Sound" (kept across scene loads) with the sources "Bgm" (looping) and "Effect".
    void Init();
    // Plays the clip named `path` on a channel (any value but Bgm is an effect).
    void Play(const std::string& path, Define::Sound type = Define::Sound::Effect, float volume = 1.0f);
    void Play(std::shared_ptr<eng::AudioClip> audioClip, Define::Sound type = Define::Sound::Effect,
              float volume = 1.0f);
    // Stops both sources.
    void AllStop();
    // Stops and empties both sources and the effect cache.
    void Clear();

    // The source of a channel (for tests), or null before Init.
    eng::AudioSource* Source(Define::Sound type) const;
    size_t CachedEffectCount() const { return _audioClips.size(); }

private:
    std::shared_ptr<eng::AudioClip> GetOrAddAudioClip(const std::string& path,
                                                      Define::Sound type = Define::Sound::Effect);

    std::array<eng::Ref<eng::AudioSource>, static_cast<size_t>(Define::Sound::MaxCount)> _audioSources;
    std::unordered_map<std::string, std::shared_ptr<eng::AudioClip>> _audioClips;
};
