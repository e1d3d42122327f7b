#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/world/Component.h"

class DataManager;
class PoolManager;
class ResourceManager;
class SceneManagerEx;
class SoundManager;
class UIManager;
class Quest;
class CameraManager;
class GameManager;
class UI_PopupInternet;

// The hub on "@Managers": owns the framework's managers and the quest state, adds the GameManager to
// its object and finds the camera controller. Every accessor builds the hub on first use; a hub whose
// object was destroyed counts as absent and the next accessor builds a new one. Once per frame the hub
// watches internet reachability and stops game time behind a popup while the device is offline.
class Managers : public eng::Component {
public:
    // Makes the managers, in this order: data, pool, resource, scene, sound, UI, quest.
    Managers();
    ~Managers() override;

    static DataManager* Data();
    static PoolManager* Pool();
    static ResourceManager* Resource();
    static SceneManagerEx* Scene();
    static SoundManager* Sound();
    static UIManager* UI();
    static Quest* Q();
    static CameraManager* Camera();
    static GameManager* Game();

    // Starts the game (GameManager::Init). Reads the hub directly: its caller has built it.
    static void GameInit();
    // Clears the services before a scene change: sound, scene, UI, pools, asset cache, game.
    static void Clear();

    // The internet watch.
    void Update() override;

    bool isInternetOn = true;
    eng::Ref<UI_PopupInternet> popup;

    // Whether a hub exists now (without building one).
    static bool Exists() { return static_cast<bool>(_instance); }
    // The hub as a reference that tests false once it is gone (for work that outlives a frame).
    static eng::Ref<Managers> Hub() { return _instance; }
    // The steps of the last build, in the order they ran (for the start-up checks).
    static const std::vector<std::string>& BuildSteps() { return _buildSteps; }

private:
    static Managers* Instance();
    static void Init();

    static eng::Ref<Managers> _instance;
    static std::vector<std::string> _buildSteps;

    std::unique_ptr<DataManager> _data;
    std::unique_ptr<PoolManager> _pool;
    std::unique_ptr<ResourceManager> _resource;
    std::unique_ptr<SceneManagerEx> _scene;
    std::unique_ptr<SoundManager> _sound;
    std::unique_ptr<UIManager> _ui;
    std::unique_ptr<Quest> _quest;
    eng::Ref<CameraManager> _camera;
    eng::Ref<GameManager> _game;
    float _oriTimeScale = 1.0f;
};
