#pragma once
#include "engine/core/Ref.h"
#include "engine/platform/Haptics.h"
#include "engine/world/Component.h"

class UI_GameScene;

// The gameplay's holder of state and rules, added to "@Managers" by the hub.
class GameManager : public eng::Component {
public:
    // Starts play when the game scene starts.
    void Init();
    // Does nothing; the hub calls it last when it clears its managers.
    void Clear() {}
    // Plays a haptic preset while the haptic switch is on.
    void Haptic(eng::HapticPreset type);

    // The game screen, registered by the screen while it is created.
    eng::Ref<UI_GameScene> ui_GameScene;
};
