/*
 * Brings a stage to a repeatable starting point and plays it forward by stepping frames until a
 * condition holds. Tests place bullets, shoot, and then read sounds and analytics events from the
 * journal, which holds just what happened since SetUp or the last clear.
 */
#include "tests/support/StageFixture.h"

#include "engine/core/Journal.h"
#include "gameplay/Bullet.h"
#include "gameplay/GameManager.h"
#include "gameplay/Tile.h"
#include "gameplay/UI_GameScene.h"

namespace test {

void StageTest::SetUp() {
    // Seeding and analytics come before Boot so that both already apply while the scene loads.
    engine().random().Seed(7);
    AnalyticsReady();
    Boot();
    Step();
    eng::Journal::Clear();
}

void StageTest::Place(size_t index, int lv) {
    game().AddBullet(&tile(index), lv);
}

bool StageTest::StepUntil(const std::function<bool()>& done, double seconds, double dt) {
    // The limit is measured on `time`, not `unscaledTime`, so frames in which that clock stands
    // still do not use it up.
    const double end = engine().time().time + seconds;
    // Checked before each step: a condition that already holds costs no frame, and the last
    // frame's result is still seen.
    while (!done()) {
        if (engine().time().time >= end) return false;
        Step(1, dt);
    }
    return true;
}

bool StageTest::ShootOut(double seconds) {
    if (!game().Shot()) return false;
    return StepUntil([this] { return game().BulletList.empty(); }, seconds);
}

void StageTest::FinishStage() {
    while (!game().BulletList.empty()) {
        // An entry whose bullet is gone is popped here; a live one is left to DestoryBullet.
        if (Bullet* b = game().BulletList.back().Get())
            b->DestoryBullet();
        else
            game().BulletList.pop_back();
    }
    game().EndGame();
    ui().Ready();
    Step();
}

std::vector<nlohmann::json> StageTest::Plays(const std::string& name) const {
    std::vector<nlohmann::json> out;
    for (const auto& e : eng::Journal::Entries("audio"))
        if (e.contains("play") && e["play"] == name) out.push_back(e);
    return out;
}

std::vector<std::string> StageTest::EventsNamed(const std::string& name) {
    std::vector<std::string> out;
    // The added space keeps "stage" from matching "stage_clear x=1", while a bare "stage" still
    // matches exactly.
    for (const std::string& e : Events())
        if (e == name || e.rfind(name + " ", 0) == 0) out.push_back(e);
    return out;
}

}  // namespace test
