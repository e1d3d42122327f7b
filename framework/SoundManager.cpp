/*
 * Routes each clip to one of two audio sources: music replaces what its source is playing, effects
 * are fired as one-shots. Playing by path first resolves the clip through GetOrAddAudioClip and
 * then joins the overload that takes a clip. Init must come first, because without the sources
 * playing does nothing.
 */
#include "framework/SoundManager.h"

#include "engine/core/Log.h"
#include "framework/DataManager.h"
#include "framework/Managers.h"
#include "framework/ResourceManager.h"

void SoundManager::Init() {
    eng::Engine& engine = eng::Engine::Get();
    eng::GameObject* root = engine.CreateObject("@Sound");
    engine.DontDestroyOnLoad(root);
    // The index serves as both enum value and array slot, so the values of Define::Sound must run
    // from 0 up to MaxCount without gaps.
    for (int i = 0; i < static_cast<int>(Define::Sound::MaxCount); ++i) {
        eng::GameObject* go = engine.CreateObject(std::string(EnumName(static_cast<Define::Sound>(i))));
        _audioSources[i] = go->AddComponent<eng::AudioSource>();
        go->transform().SetParent(&root->transform());
    }
    _audioSources[static_cast<int>(Define::Sound::Bgm)]->loop = true;
}

void SoundManager::Play(const std::string& path, Define::Sound type, float volume) {
    // Tested before the lookup so that nothing is loaded while sound is off; the other overload
    // tests again because it can be called directly.
    if (!Managers::Data()->UseSound()) return;
    Play(GetOrAddAudioClip(path, type), type, volume);
}

void SoundManager::Play(std::shared_ptr<eng::AudioClip> audioClip, Define::Sound type, float volume) {
    if (!Managers::Data()->UseSound() || !audioClip) return;
    if (type == Define::Sound::Bgm) {
        eng::AudioSource* source = _audioSources[static_cast<int>(Define::Sound::Bgm)].Get();
        if (!source) return;
        if (source->isPlaying()) source->Stop();
        source->SetVolume(volume);
        source->clip = std::move(audioClip);
        source->Play();
    } else {
        eng::AudioSource* source = _audioSources[static_cast<int>(Define::Sound::Effect)].Get();
        if (!source) return;
        source->SetVolume(volume);
        // The source's own clip stays unset, so a new effect does not cut off one still sounding.
        source->PlayOneShot(std::move(audioClip));
    }
}

std::shared_ptr<eng::AudioClip> SoundManager::GetOrAddAudioClip(const std::string& path, Define::Sound type) {
    std::shared_ptr<eng::AudioClip> clip;
    if (type == Define::Sound::Bgm) {
        clip = Managers::Resource()->Load<eng::AudioClip>(path);
    } else if (auto it = _audioClips.find(path); it != _audioClips.end()) {
        clip = it->second;
    } else {
        clip = Managers::Resource()->Load<eng::AudioClip>(path);
        // A missing effect is cached as null: later requests skip the load but still log the line
        // below. Music never enters this cache.
        _audioClips.emplace(path, clip);
    }
    if (!clip) eng::Log::Info("AudioClip Missing ! " + path);
    return clip;
}

void SoundManager::AllStop() {
    for (auto& source : _audioSources)
        if (source) source->Stop();
}

void SoundManager::Clear() {
    for (auto& source : _audioSources) {
        if (!source) continue;
        source->clip = nullptr;
        source->Stop();
    }
    _audioClips.clear();
}

eng::AudioSource* SoundManager::Source(Define::Sound type) const {
    const auto i = static_cast<size_t>(type);
    // MaxCount fails this bound, and so does a negative value, which turns into a huge size_t.
    return i < _audioSources.size() ? _audioSources[i].Get() : nullptr;
}
