#pragma once
#include "engine/world/Component.h"

// The runner's contact rules (on "@Player"). Each contact runs all five tests in order: an end box
// ends the stage; the gates "Triple", "Panta" and "Size" switch their volley mode on and are released;
// a money pickup bursts, is released and adds 5 x the highest bullet level + 20 to the stage's money.
class Player : public eng::Component {
public:
    void OnTriggerEnter(eng::Collider& other) override;

    // What one money pickup adds to the stage's money at the highest bullet level `maxLv`.
    static int PickupMoney(int maxLv) { return 5 * maxLv + 20; }
};
