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
    // Five level-20 bullets, one per column, and money to spare.
    road_.Save(R"({"Money": 1000, "MaxLv": 20, "TileList": [
        {"isBullet": true, "BulletLv": 20}, {"isBullet": true, "BulletLv": 20},
        {"isBullet": true, "BulletLv": 20}, {"isBullet": true, "BulletLv": 20},
        {"isBullet": true, "BulletLv": 20}, {"isBullet": false, "BulletLv": 0},
        {"isBullet": false, "BulletLv": 0}, {"isBullet": false, "BulletLv": 0},
        {"isBullet": false, "BulletLv": 0}, {"isBullet": false, "BulletLv": 0}]})");
    const test::Played r = road_.Play({.script = R"(
{"frame": 20, "tap": "ShotBtn"}
{"frame": 150, "pointer": "up", "x": 300, "y": 480}
{"frame": 151, "pointer": "down", "x": 300, "y": 480}
{"frame": 225, "pointer": "move", "x": 300, "y": 480}
{"frame": 300, "pointer": "up", "x": 300, "y": 480}
{"frame": 301, "pointer": "down", "x": 300, "y": 480}
{"frame": 375, "pointer": "move", "x": 300, "y": 480}
{"frame": 450, "pointer": "up", "x": 300, "y": 480}
{"frame": 451, "pointer": "down", "x": 300, "y": 480}
{"frame": 525, "pointer": "move", "x": 300, "y": 480}
{"frame": 600, "pointer": "up", "x": 300, "y": 480}
{"frame": 601, "pointer": "down", "x": 300, "y": 480}
{"frame": 675, "pointer": "move", "x": 300, "y": 480}
{"frame": 750, "pointer": "up", "x": 300, "y": 480}
{"frame": 751, "pointer": "down", "x": 300, "y": 480}
{"frame": 825, "pointer": "move", "x": 300, "y": 480}
{"frame": 900, "pointer": "up", "x": 300, "y": 480}
{"frame": 901, "pointer": "down", "x": 300, "y": 480}
{"frame": 975, "pointer": "move", "x": 300, "y": 480}
{"frame": 1050, "pointer": "up", "x": 300, "y": 480}
{"frame": 1051, "pointer": "down", "x": 300, "y": 480}
{"frame": 1125, "pointer": "move", "x": 300, "y": 480}
{"frame": 1200, "pointer": "up", "x": 240, "y": 480}
{"frame": 1201, "pointer": "down", "x": 240, "y": 480}
{"frame": 1275, "pointer": "move", "x": 240, "y": 480}
{"frame": 1350, "pointer": "up", "x": 240, "y": 480}
{"frame": 1351, "pointer": "down", "x": 240, "y": 480}
{"frame": 1425, "pointer": "move", "x": 240, "y": 480}
{"frame": 1500, "pointer": "up", "x": 240, "y": 480}
{"frame": 1501, "pointer": "down", "x": 240, "y": 480}
{"frame": 1575, "pointer": "move", "x": 240, "y": 480}
{"frame": 1650, "pointer": "up", "x": 240, "y": 480}
{"frame": 1651, "pointer": "down", "x": 240, "y": 480}
{"frame": 1725, "pointer": "move", "x": 240, "y": 480}
{"frame": 1800, "pointer": "up", "x": 240, "y": 480}
{"frame": 1801, "pointer": "down", "x": 240, "y": 480}
{"frame": 1875, "pointer": "move", "x": 240, "y": 480}
{"frame": 1950, "pointer": "up", "x": 240, "y": 480}
{"frame": 1951, "pointer": "down", "x": 240, "y": 480}
{"frame": 2025, "pointer": "move", "x": 240, "y": 480}
{"frame": 2150, "pointer": "up", "x": 240, "y": 480}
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
