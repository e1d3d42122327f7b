#pragma once
#include "framework/BaseScene.h"

// The root of the played scene: shows the game screen and starts the game.
class GameScene : public BaseScene {
public:
    void Clear() override {}

protected:
    void Init() override;
};

// The root of the loading scene.
class LoadingScene : public BaseScene {
public:
    void Clear() override {}

protected:
    void Init() override { SetSceneType(Define::Scene::Loading); }
};
