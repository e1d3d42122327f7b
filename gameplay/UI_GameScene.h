#pragma once
#include "framework/UI_Scene.h"

// The game's only screen. While it is created it registers itself with the GameManager and sets
// itself up.
class UI_GameScene : public UI_Scene {
public:
    void Awake() override;
    void Init() override;
};
