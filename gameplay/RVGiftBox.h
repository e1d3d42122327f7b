#pragma once
#include <functional>

#include "engine/core/Ref.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/UIGraphics.h"
#include "engine/world/Component.h"

class Tile;

// The rewarded gift box (template "RVGiftBox"): at most one per readied stage, from a highest level of 5
// on. Its ring counts down 5 seconds of game time, and the box is removed when it is empty. A touch
// released on it (outside a shot) stops the countdown for good and asks for a rewarded ad; the reward
// turns it into a bullet one level below the highest level. A box whose ad brings no reward stays, with
// no countdown, until a later release is rewarded.
class RVGiftBox : public eng::Component, public eng::IPointerDownHandler, public eng::IPointerUpHandler {
public:
    // How much of the ring drains per second of game time.
    static constexpr float kDrainPerSecond = 0.2f;

    // Made or taken from a pool: starts the countdown "Timer".
    void OnEnable() override;
    // The press is taken so that its release comes back here; it does nothing itself.
    void OnPointerDown(eng::PointerEventData& data) override;
    // Ignored during a shot; otherwise stops "Timer" and shows a rewarded ad with RewardCallback. The
    // ad's answer is not used.
    void OnPointerUp(eng::PointerEventData& data) override;

    // The reward callback handed to the ads: it holds this box by reference and runs Reward only while
    // the box is there (a late reward for a box that is gone does nothing).
    std::function<void()> RewardCallback();
    // The reward: a bullet of the highest level less 1 on the box's tile, the event "RV" with "RV_Type" =
    // "RVGiftBox", and the box removed. Nothing once the box is removed.
    void Reward();
    // Puts a bullet of level `lv` on the box's tile (during a shot only recorded on the tile, so the
    // next stage's reset makes it), "OpenParticle" for 1 s and "Open". The tile's box mark stays:
    // DestoryBox clears it.
    void InstantiateBullet(int lv);
    // Clears the tile's box mark and releases the box; once.
    void DestoryBox();

    // The tile it stands on.
    eng::Ref<Tile> CurTile;
    // The countdown ring (a filled image, set in the template).
    eng::Ref<eng::Image> _countImg;

private:
    // The countdown: the ring full, then drained by 0.2 x the frame's game time each frame; the box is
    // removed when it is empty.
    eng::Routine Timer();
};
