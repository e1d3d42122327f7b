#include "gameplay/UI_GameScene.h"

#include "framework/Managers.h"
#include "gameplay/GameManager.h"

void UI_GameScene::Awake() {
    if (GameManager* game = Managers::Game()) game->ui_GameScene = this;
    Init();
}

void UI_GameScene::Init() {
    UI_Scene::Init();
}
