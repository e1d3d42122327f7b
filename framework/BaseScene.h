#pragma once
#include "engine/world/Component.h"
#include "framework/Define.h"

// Base of the scene roots: when its object is created it runs the scene's set-up, registers itself as
// the current scene and makes sure an input event system exists.
class BaseScene : public eng::Component {
public:
    Define::Scene SceneType() const { return _sceneType; }
    // The scene's clean-up before a scene change.
    virtual void Clear() = 0;

    void Awake() override;

protected:
    BaseScene() = default;
    void SetSceneType(Define::Scene type) { _sceneType = type; }
    // The scene's own set-up.
    virtual void Init() = 0;

private:
    Define::Scene _sceneType = Define::Scene::Unknown;
};
