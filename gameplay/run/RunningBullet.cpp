/*
 * Moves its object equally far each update: Speed 10 gives 0.2 units.
 */
#include "gameplay/run/RunningBullet.h"

#include "engine/world/Transform.h"

void RunningBullet::Update() {
    eng::Transform& t = transform();
    t.Translate(t.forward() * (Speed * kFixedDeltaTime));
}
