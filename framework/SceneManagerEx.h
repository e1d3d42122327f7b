#pragma once
#include <memory>
#include <string>

#include "engine/core/Ref.h"
#include "engine/world/Routine.h"
#include "engine/world/Scene.h"
#include "framework/Define.h"

class BaseScene;
namespace eng {
class Animator;
}

// Holds the current scene root and changes scenes behind a fade: fade out, clear the services, load
// the next scene in the background with its activation held, fade in and let it activate.
class SceneManagerEx {
public:
    // The root registered last; none until the first root registers (or when it is gone).
    BaseScene* CurrentScene() const;
    void SetCurrentScene(BaseScene* scene);

    void SetSceneTrasitionAni(eng::Animator* animator);

    // Stores the animator hashes of "FadeIn" and "FadeOut".
    void Init();
    // Calls Clear on the current scene root.
    void Clear();
    // Starts the scene change and returns at once. A change asked for while one runs is ignored.
    void LoadScene(Define::Scene type);
    bool isLoading() const { return _loading; }

    int fadeInHash = 0;
    int fadeOutHash = 0;

private:
    static std::string GetSceneName(Define::Scene type);
    eng::Routine LoadSceneRoutine(Define::Scene type);
    void PlayTransition(int hash);

    eng::Ref<BaseScene> _currentScene;
    eng::Ref<eng::Animator> _sceneTrasitionAni;
    std::shared_ptr<eng::AsyncOperation> _AsyncLevelLoadingOperation;
    bool _loading = false;
};
