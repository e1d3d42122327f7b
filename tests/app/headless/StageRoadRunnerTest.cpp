// The road of one stage on the authored Game scene, from outside: the headless runner plays a script of
// taps by name and the journal alone shows the stage.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "tests/support/HeadlessRoad.h"

namespace {

using nlohmann::json;

// The lines whose member `key` holds (an object containing) `part`.
std::vector<json> Matching(const std::vector<json>& lines, const std::string& key, const json& part) {
    std::vector<json> out;
    for (const json& l : lines) {
        if (!l.contains(key)) continue;
        bool all = true;
        if (part.is_object()) {
            for (auto& [k, v] : part.items()) all = all && l[key].contains(k) && l[key][k] == v;
        } else {
            all = l[key] == part;
        }
        if (all) out.push_back(l);
    }
    return out;
}

TEST(StageRoadRunnerTest, AStageThatCapturesNoGunEndsOnTheEndPanelAndNextBanksItsMoney) {
    // Saved progress just before stage 5, where a column's blocks add up to its full strength: the
    // board's one level-1 bullet (strength 5) and the last block of its column (seed 17: no gift box
    // in it) break each other, no gun is captured, and the camera's watch ends the stage.
    test::HeadlessRoad road;
    road.Save(R"({"Stage": 4})");
    const std::vector<json> lines = road.Journal({.script = R"({"frame": 5, "tap": "AddBullet"}
{"frame": 10, "tap": "ShotBtn"}
{"frame": 200, "inspect": "EndGamePanel"}
{"frame": 200, "inspect": "RewardMoneyText"}
{"frame": 200, "inspect": "RVRewardMoneyText"}
{"frame": 210, "tap": "NextBtn"}
{"frame": 220, "inspect": "EndGamePanel"}
{"frame": 220, "inspect": "MoneyText"}
{"frame": 220, "inspect": "Bullet1"}
)",
                                                  .frames = 240,
                                                  .seed = 17});

    // Bought, then shot: the stage saved as 5, the shot's sound, three blocks broken.
    const auto money = Matching(lines, "save", {{"key", "Money"}});
    ASSERT_FALSE(money.empty());
    EXPECT_EQ(money[0]["save"]["value"], 60);
    const auto boardBefore = Matching(lines, "save", {{"key", "TileList"}});
    ASSERT_FALSE(boardBefore.empty());
    EXPECT_EQ(Matching(lines, "save", {{"key", "Stage"}, {"value", 5}}).size(), 1u);
    EXPECT_EQ(test::SoundPlays(lines, "Shot"), 1);
    EXPECT_EQ(test::SoundPlays(lines, "Block"), 3);

    // The end panel with the stage's money (the column's levels: 5), five times it as the bonus offer,
    // and the clear report.
    EXPECT_EQ(test::Events(lines, "Clear"), (std::vector<json>{json::parse(R"([["Stage", "Stage 005"]])")}));
    const auto panel = Matching(lines, "inspect", {{"name", "EndGamePanel"}});
    ASSERT_EQ(panel.size(), 2u);
    EXPECT_EQ(panel[0]["inspect"]["active"], true);
    EXPECT_EQ(Matching(lines, "inspect", {{"name", "RewardMoneyText"}})[0]["inspect"]["text"], "5");
    EXPECT_EQ(Matching(lines, "inspect", {{"name", "RVRewardMoneyText"}})[0]["inspect"]["text"], "25");

    // Next: the panel gone, the money banked and saved, the board put back from its record (saved
    // again, unchanged) with the bullet resting on its tile.
    EXPECT_EQ(panel[1]["inspect"]["active"], false);
    EXPECT_EQ(Matching(lines, "inspect", {{"name", "MoneyText"}})[0]["inspect"]["text"], "65");
    const auto moneyAfter = Matching(lines, "save", {{"key", "Money"}});
    ASSERT_EQ(moneyAfter.size(), 2u);
    EXPECT_EQ(moneyAfter[1]["save"]["value"], 65);
    const auto boardAfter = Matching(lines, "save", {{"key", "TileList"}});
    ASSERT_EQ(boardAfter.size(), 2u);
    EXPECT_EQ(boardAfter[1]["save"]["value"], boardBefore[0]["save"]["value"]);
    EXPECT_EQ(Matching(lines, "inspect", {{"name", "Bullet1"}})[0]["inspect"]["position"],
              json::parse("[-2.0, 1.0, 0.0]"));
    test::ExpectNoFault(lines);
}

}  // namespace
