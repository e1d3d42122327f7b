/*
 * Changes scenes in one engine task, with _loading as the gate that admits a single change at a
 * time. LoadScene sets the flag and starts LoadSceneRoutine, which plays the fade, waits, clears
 * the managers, loads with activation held and clears the flag at its end. Init must run before
 * the first change, since the fades play by the hashes it stores.
 */
#include "framework/SceneManagerEx.h"

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/world/Engine.h"
#include "framework/BaseScene.h"
#include "framework/Managers.h"
#include "framework/ResourceManager.h"

BaseScene* SceneManagerEx::CurrentScene() const {
    return _currentScene.Get();
}

void SceneManagerEx::SetCurrentScene(BaseScene* scene) {
    _currentScene = scene;
}

void SceneManagerEx::SetSceneTrasitionAni(eng::Animator* animator) {
    _sceneTrasitionAni = animator;
}

void SceneManagerEx::Init() {
    fadeInHash = eng::Animator::StringToHash("FadeIn");
    fadeOutHash = eng::Animator::StringToHash("FadeOut");
}

void SceneManagerEx::Clear() {
    if (BaseScene* scene = _currentScene.Get()) scene->Clear();
}

std::string SceneManagerEx::GetSceneName(Define::Scene type) {
    return std::string(EnumName(type));
}

void SceneManagerEx::LoadScene(Define::Scene type) {
    if (_loading) {
        eng::Log::Warning("LoadScene(" + GetSceneName(type) +
                          ") ignored: a scene change is already under way");
        return;
    }
    // Set before the task starts, so a second call is refused even if the routine has not got
    // anywhere yet.
    _loading = true;
    eng::Engine::Get().StartTask(LoadSceneRoutine(type), "LoadScene");
}

void SceneManagerEx::PlayTransition(int hash) {
    if (eng::Animator* animator = _sceneTrasitionAni.Get()) animator->Play(hash);
}

eng::Routine SceneManagerEx::LoadSceneRoutine(Define::Scene type) {
    // The change runs on the engine, not on an object: it ends if its hub went away meanwhile.
    const eng::Ref<Managers> hub = Managers::Hub();
    auto hubAlive = [hub] { return static_cast<bool>(hub); };
    PlayTransition(fadeOutHash);
    co_await eng::WaitForSecondsRealtime{0.5f};
    // The hub is tested after each wait and before any member or manager is used again; the test
    // itself reads only the routine's own copy of the Ref.
    if (!hubAlive()) co_return;
    Managers::Clear();
    if (eng::Animator* animator = _sceneTrasitionAni.Get())
        animator->runtimeAnimatorController =
            Managers::Resource()->Load<eng::AnimatorController>("SceneTrasitionAnimator");
    _AsyncLevelLoadingOperation = eng::Engine::Get().LoadSceneAsync(GetSceneName(type));
    std::shared_ptr<eng::AsyncOperation> op = _AsyncLevelLoadingOperation;
    op->SetAllowSceneActivation(false);
    // Activation is held, so the loop settles for a progress of 0.9. The isDone test lets an
    // operation that finishes below 0.9 end the loop as well.
    while (!op->isDone() && op->progress() < 0.9f) {
        co_await eng::WaitForSecondsRealtime{0.001f};
        if (!hubAlive()) co_return;
    }
    // A scene that cannot be loaded has been logged by the engine: fade back in and end.
    PlayTransition(fadeInHash);
    op->SetAllowSceneActivation(true);
    _loading = false;
}
