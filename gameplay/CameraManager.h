#pragma once
#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/world/Component.h"
#include "engine/world/GameObject.h"
#include "engine/world/Routine.h"

// The camera controller on "Main Camera", with the game's three views: the board view while the
// player builds, the follow view that chases the front bullet during the shot, and the running view
// behind the runner. Its routine "FindTarget" ends the shot: once no board bullet is left it ends the
// stage, or starts the run when a gun was captured. Both moving views follow on game time.
class CameraManager : public eng::Component {
public:
    // Sets followSpeed to 10 when it is 0.
    void Init();
    // Takes the runner from the GameManager.
    void Start() override;

    // The follow view: starts "FindTarget" (its first step runs inside this call) and turns the camera
    // to (70, 0, 0) over 2 s, ease-out quintic.
    void ActiceFollowCamera();
    // End of the stage: plays "End" and "End1" and stops the running view; the camera stays put.
    void EndCamera();
    // The running view rises and moves back by 0.1 per money piece.
    void ZoomOut(int moneyCount);
    // The board view: zoom 0, the running view stopped, the camera's tweens killed, the camera at
    // (0, 13, 1.5) looking straight down.
    void ResetCamera();
    // Starts the running view; nothing calls it (FindTarget starts the routine itself).
    void RunningCamera();
    // Kills the camera's tweens and moves it to (0, 13, 0) over 1 s; nothing calls it.
    void EditCamera();

    // One step of the lerp rule: the fraction dt * speed (0 when negative or not a number, at most 1,
    // where it lands exactly) of the way from `from` to `to`.
    static glm::vec3 Follow(glm::vec3 from, glm::vec3 to, float dt, float speed);

    // Rate at which the camera closes in on its target point, per second; 10 when left at 0.
    float followSpeed = 0;

    // The bullet followed during the shot.
    eng::Ref<eng::GameObject> _target;
    // The runner.
    eng::Ref<eng::GameObject> _player;
    // Extra height and distance of the running view.
    float _Zoom = 0;

private:
    eng::Routine FindTarget();
    eng::Routine Running();
    // Moves the camera one lerp step toward `point`.
    void MoveToward(glm::vec3 point);
};
