/*
 * Builds the hub in a fixed order and hands out its parts. An accessor goes through Instance(),
 * which runs Init() when no live hub exists. The GameManager and the camera controller are held by
 * references that can be null, unlike the owned managers, so callers of Game() and Camera() must
 * test the result. Clear() empties the services one after another, and Update() pauses and resumes
 * game time as the connection goes and returns.
 */
#include "framework/Managers.h"

#include "engine/animation/Animator.h"
#include "engine/core/Log.h"
#include "engine/storage/Storage.h"
#include "engine/world/Engine.h"
#include "framework/DataManager.h"
#include "framework/PoolManager.h"
#include "framework/ResourceManager.h"
#include "framework/SceneManagerEx.h"
#include "framework/SoundManager.h"
#include "framework/UIManager.h"
#include "gameplay/CameraManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/Quest.h"

eng::Ref<Managers> Managers::_instance;
std::vector<std::string> Managers::_buildSteps;

Managers::Managers()
    : _data(std::make_unique<DataManager>()),
      _pool(std::make_unique<PoolManager>()),
      _resource(std::make_unique<ResourceManager>()),
      _scene(std::make_unique<SceneManagerEx>()),
      _sound(std::make_unique<SoundManager>()),
      _ui(std::make_unique<UIManager>()),
      _quest(std::make_unique<Quest>()) {}

// Defined here because unique_ptr needs the complete manager types to delete them, and the header
// only forward-declares them.
Managers::~Managers() = default;

Managers* Managers::Instance() {
    Init();
    return _instance.Get();
}

DataManager* Managers::Data() {
    return Instance()->_data.get();
}
PoolManager* Managers::Pool() {
    return Instance()->_pool.get();
}
ResourceManager* Managers::Resource() {
    return Instance()->_resource.get();
}
SceneManagerEx* Managers::Scene() {
    return Instance()->_scene.get();
}
SoundManager* Managers::Sound() {
    return Instance()->_sound.get();
}
UIManager* Managers::UI() {
    return Instance()->_ui.get();
}
Quest* Managers::Q() {
    return Instance()->_quest.get();
}
CameraManager* Managers::Camera() {
    return Instance()->_camera.Get();
}
GameManager* Managers::Game() {
    return Instance()->_game.Get();
}

void Managers::Init() {
    if (_instance) return;
    eng::Engine& engine = eng::Engine::Get();
    _buildSteps.clear();
    auto step = [](const char* name) { _buildSteps.emplace_back(name); };

    engine.SetTargetFrameRate(60);
    engine.SetVSyncCount(0);
    engine.SetMultiTouchEnabled(false);
    step("application settings");

    eng::GameObject* go = engine.CreateObject("@Managers");
    // Set before anything is instanced: accessors used during the build find the partly built hub.
    _instance = go->AddComponent<Managers>();
    engine.DontDestroyOnLoad(go);
    Managers* hub = _instance.Get();
    step("@Managers");

    if (eng::GameObject* transition = hub->_resource->Instantiate("SceneTrasition")) {
        if (auto* animator = transition->GetComponent<eng::Animator>()) {
            transition->transform().SetParent(&go->transform(), true);
            hub->_scene->SetSceneTrasitionAni(animator);
        } else {
            eng::Log::Warning("\"SceneTrasition\" has no animator: scene changes will not fade");
        }
    }
    step("SceneTrasition");

    // Game() returns null up to this assignment, also for code that the earlier steps run.
    hub->_game = go->AddComponent<GameManager>();
    step("GameManager");

    eng::GameObject* cameraObject = engine.Find("Main Camera");
    hub->_camera = cameraObject ? cameraObject->GetComponent<CameraManager>() : nullptr;
    if (!hub->_camera)
        eng::Log::Warning("No active \"Main Camera\" with a CameraManager: the camera controller is none");
    step("CameraManager");

    hub->_data->GetData();
    step("switches");
    hub->_pool->Init();
    step("@Pool_Root");
    hub->_sound->Init();
    step("@Sound");
    hub->_scene->Init();
    step("fade hashes");
    hub->_quest->Init();
    step("QuestLv");
    // A speed of 0 is taken as not set and becomes 10; another speed, such as 3, is kept.
    if (CameraManager* camera = hub->_camera.Get(); camera && camera->followSpeed == 0)
        camera->followSpeed = 10;
    step("followSpeed");
}

void Managers::GameInit() {
    // Tests _instance instead of calling Game(), which would build a hub when none exists.
    if (GameManager* game = _instance ? _instance->_game.Get() : nullptr) game->Init();
}

void Managers::Clear() {
    Sound()->Clear();
    Scene()->Clear();
    UI()->Clear();
    // Pools hold shared references to their originals, so they are cleared before the resource
    // manager.
    Pool()->Clear();
    Resource()->Clear();
    if (GameManager* game = Game()) game->Clear();
}

void Managers::Update() {
    const bool reachable = eng::Engine::Get().app().reachability != eng::NetworkReachability::NotReachable;
    // Acts only on a change of reachability: while the state stays the same neither branch runs,
    // so one outage opens one popup.
    if (isInternetOn && !reachable) {
        isInternetOn = false;
        popup = UI()->ShowPopupUI<UI_PopupInternet>();
        // Saved before the stop below: a scale of 1 is kept here and restored on reconnection,
        // where reading it after the stop would restore 0.
        _oriTimeScale = eng::Time::timeScale();
        eng::Time::SetTimeScale(0);
    } else if (!isInternetOn && reachable) {
        isInternetOn = true;
        if (popup) UI()->ClosePopupUI(popup.Get());
        eng::Time::SetTimeScale(_oriTimeScale);
    }
}
