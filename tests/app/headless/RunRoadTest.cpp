// The run's road on the authored Game scene, played from outside through the headless runner's script
// and checked from its journal: a saved board strong enough to capture guns, the shot, a finger held
// down (lifted and pressed again now and then) steering the runner, the run's end on the end panel, the
// next stage with the board back, the stage money banked and the field gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/HeadlessRoad.h"

namespace {

using nlohmann::json;
using test::Inspected;
using test::Saves;

class RunRoadTest : public ::testing::Test {
protected:
    test::HeadlessRoad road_;
};

TEST_F(RunRoadTest, AStrongBoardCapturesGunsRunsToTheEndPanelAndTheNextStageIsClean) {
    // Five level-20 bullets, one per column, and money to spare; the shot, then a finger steering the
    // runner to the end of seed 7's track.
    road_.Save(test::kStrongBoardSave);
    const test::Played r = road_.Play({.script = test::ShotAndRunScript() + R"(
{"frame": 2200, "inspect": "EndGamePanel"}
{"frame": 2200, "inspect": "RewardMoneyText"}
{"frame": 2200, "inspect": "@Player"}
{"frame": 2200, "inspect": "Gun0"}
{"frame": 2210, "tap": "NextBtn"}
{"frame": 2240, "inspect": "EndGamePanel#0"}
{"frame": 2240, "inspect": "Bullet20#0"}
{"frame": 2240, "inspect": "MoneyText"}
{"frame": 2250, "inspect": "Goal1"}
)",
                                       .frames = 2300,
                                       .seed = 7});
    // The last command asks for the goal after the next stage was readied: it is gone with the field.
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("\"Goal1\": no object of that name"), std::string::npos) << r.err;

    // The run ended on the end panel, once.
    const std::vector<json> panel = Inspected(r.lines, "EndGamePanel");
    ASSERT_EQ(panel.size(), 1u);
    EXPECT_TRUE(panel[0]["active"].get<bool>());
    EXPECT_EQ(test::Events(r.lines, "Clear").size(), 1u);
    // The runner ran far along the track (the field's end lies 14 + rows ahead of the board).
    const std::vector<json> runner = Inspected(r.lines, "@Player");
    ASSERT_EQ(runner.size(), 1u);
    EXPECT_GT(runner[0]["position"][2].get<float>(), 80.0f);
    const int earned = std::stoi(Inspected(r.lines, "RewardMoneyText").at(0)["text"].get<std::string>());
    EXPECT_GT(earned, 0);

    // Next: the panel is down, the board is back and the stage money was banked once.
    EXPECT_FALSE(Inspected(r.lines, "EndGamePanel#0").at(0)["active"].get<bool>());
    const json bullet = Inspected(r.lines, "Bullet20#0").at(0);
    EXPECT_TRUE(bullet["active"].get<bool>());
    const std::vector<json> money = Saves(r.lines, "Money");
    ASSERT_FALSE(money.empty());
    EXPECT_EQ(money.back().get<int>(), 1000 + earned);
    EXPECT_EQ(Inspected(r.lines, "MoneyText").at(0)["text"], std::to_string(1000 + earned));
}

}  // namespace
