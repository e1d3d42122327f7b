#pragma once
#include <vector>

#include "engine/core/Ref.h"
#include "engine/platform/Haptics.h"
#include "engine/world/Component.h"
#include "engine/world/GameObject.h"

class UI_GameScene;
class Gun;

// The gameplay's holder of state and rules, added to "@Managers" by the hub.
class GameManager : public eng::Component {
public:
    // Starts play when the game scene starts.
    void Init();
    // Does nothing; the hub calls it last when it clears its managers.
    void Clear() {}
    // Plays a haptic preset while the haptic switch is on.
    void Haptic(eng::HapticPreset type);

    // Adds `money` to Money.
    void GetMoney(int money);
    // Ends the stage once: acts only while IsEnd is false, and sets it.
    void EndGame();

    // One volley from every captured gun, in capture order.
    void GunheadShot();
    // Changes the volley interval by rate x -0.002 seconds, within 0.05..0.5.
    void SetFireRateInaterval(int rate);

    // The game screen, registered by the screen while it is created.
    eng::Ref<UI_GameScene> ui_GameScene;

    int Money = 0;
    int RewardMoney = 0;
    int CurBulletMaxLv = 1;
    bool IsEnd = true;
    // The runner, "@Player".
    eng::Ref<eng::GameObject> Player;
    // The guns captured in this stage, in capture order.
    std::vector<eng::Ref<Gun>> GunHeadList;
    bool IsGunHeadRun = false;
    // Seconds between the run's volleys.
    float FireRateInterval = 0.5f;
    bool IsTriple = false;
    bool IsPanta = false;
    bool IsSize = false;
};
