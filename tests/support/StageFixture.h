#pragma once
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/GameSceneFixture.h"

namespace test {

// The authored Game scene booted for the roads of a stage (fixed seed, analytics ready, journal
// cleared), with helpers to put bullets on the board, play a shot out and read what was played and sent.
class StageTest : public GameSceneTest {
protected:
    void SetUp() override;

    // A bullet of level `lv` on the tile at `index` (through the game's one way of placing bullets).
    void Place(size_t index, int lv);
    // Steps frames of `dt` until `done` holds, at most `seconds` of game time; whether it held.
    bool StepUntil(const std::function<bool()>& done, double seconds = 60, double dt = 1.0 / 60);
    // Shoots and steps until no board bullet flies; whether the shot started and ended so.
    bool ShootOut(double seconds = 60);
    // Ends the stage as the run's end would (bullets still flying removed, EndGame) and readies the next.
    void FinishStage();
    // The audio journal's plays of the clip `name`, in order (each with its "volume").
    std::vector<nlohmann::json> Plays(const std::string& name) const;
    // The analytics events named `name` as Events() writes them ("name param=value ...").
    std::vector<std::string> EventsNamed(const std::string& name);
};

}  // namespace test
