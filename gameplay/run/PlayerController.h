#pragma once
#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/world/Component.h"
#include "engine/world/GameObject.h"

// The run's touch control, on the game screen's touch area "PlayerController": while the primary
// pointer is held the runner "@Player" runs forward (+z, 7 units per second) and follows the pointer
// sideways, and the captured guns fire a volley at every fire interval (the routine "IGunHeadShot").
// It runs exactly while the touch area is shown.
class PlayerController : public eng::Component {
public:
    // Takes the runner, the first pointer offset and the fallbacks for FollowSpeed and sensitive.
    void Start() override;
    // The runner's start of a run: _lastPos is its position, no press is under way.
    void OnEnable() override;
    // The volleys stop with the control.
    void OnDisable() override;
    // Press, hold or release of the primary pointer; see the cases in the source.
    void Update() override;

    // Rate per second at which _posX follows the pointer (0 becomes 7 before the first frame).
    float FollowSpeed = 0;
    // Pointer offset to sideways target (0 becomes 15 before the first frame).
    float sensitive = 0;

    // Authored; nothing reads them.
    eng::Ref<eng::GameObject> _playerChild;

    // The name the volley routine runs under.
    static constexpr const char* kShotRoutine = "IGunHeadShot";

    // For tests: the control's state.
    float posX() const { return _posX; }
    glm::vec3 lastPos() const { return _lastPos; }
    bool input() const { return isInput; }

private:
    // The pointer's x as a fraction of the screen width (0 left, 1 right).
    static float PointerFraction();
    void Press();
    void Hold();
    void Release();
    eng::Routine IGunHeadShot();

    eng::Ref<eng::GameObject> _player;
    float _posX = 0;
    glm::vec3 _lastPos{0.0f};
    bool isInput = false;
};
