/*
 * Shows the screen before starting the game: Managers::UI() builds the hub that GameInit needs,
 * and a missing screen ends the set-up early.
 */
#include "framework/GameScene.h"

#include "engine/core/Log.h"
#include "framework/Managers.h"
#include "framework/UIManager.h"
#include "gameplay/UI_GameScene.h"

void GameScene::Init() {
    SetSceneType(Define::Scene::Game);
    if (!Managers::UI()->ShowSceneUI<UI_GameScene>()) {
        eng::Log::Error(
            "GameScene: the game screen \"UI_GameScene\" could not be shown; the game does not start");
        return;
    }
    Managers::GameInit();
}
