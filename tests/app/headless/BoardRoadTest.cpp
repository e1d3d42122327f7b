// The board's road on the authored Game scene, played from outside through the headless runner's
// script and checked from its journal alone: buy, merge, sell, quit; the next run restores the board;
// a save with values the game cannot use starts corrected.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/HeadlessRoad.h"

namespace {

using nlohmann::json;
using test::Events;
using test::Saves;
using test::Warnings;

class BoardRoadTest : public ::testing::Test {
protected:
    // Plays the Game scene for `frames` frames with `script`, on this test's data folder.
    std::vector<json> Run(const std::string& script, int frames) {
        return road_.Journal({.script = script, .frames = frames});
    }
    // The object's one inspection in the run.
    static json Inspected(const std::vector<json>& lines, const std::string& name) {
        const std::vector<json> seen = test::Inspected(lines, name);
        EXPECT_EQ(seen.size(), 1u) << name;
        return seen.empty() ? json() : seen[0];
    }

    test::HeadlessRoad road_;
};

TEST_F(BoardRoadTest, BuyMergeSellAndTheNextRunRestoresTheBoard) {
    // A fresh save but for the money that three purchases need.
    road_.Save(R"({"Money": 1000})");
    // The bullet left on tile 2, (0, 1, 0), is dropped on the trash at (0, 1, -1.5): the board camera
    // looks straight down from (0, 13, 1.5), so those lie at (270, 376) and (270, 272) on the screen.
    // The trash shows only while a bullet is held, so that drop is written as pointer moves.
    const std::vector<json> first = Run(R"(
{"frame": 5, "tap": "AddBullet"}
{"frame": 10, "tap": "AddBullet"}
{"frame": 15, "tap": "AddBullet"}
{"frame": 30, "drag": "Bullet1#0", "to": "Bullet1#1", "frames": 8}
{"frame": 60, "pointer": "down", "x": 270, "y": 376}
{"frame": 61, "pointer": "move", "x": 270, "y": 330}
{"frame": 62, "pointer": "move", "x": 270, "y": 290}
{"frame": 63, "pointer": "move", "x": 270, "y": 272}
{"frame": 64, "pointer": "up", "x": 270, "y": 272}
{"frame": 80, "inspect": "MoneyText"}
{"frame": 80, "inspect": "BulletStackText"}
)",
                                        90);
    EXPECT_EQ(Saves(first, "Money"), (std::vector<json>{900, 800, 700, 750}));
    EXPECT_EQ(Saves(first, "CurBulletStack"), (std::vector<json>{1, 2, 3}));
    const std::vector<json> boards = Saves(first, "TileList");
    ASSERT_EQ(boards.size(), 5u);  // three purchases, the merge, the sale
    const std::vector<int> bought = {1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<int> merged = {0, 2, 1, 0, 0, 0, 0, 0, 0, 0};
    const std::vector<int> sold = {0, 2, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(test::BoardLevels(boards[2]), bought);
    EXPECT_EQ(test::BoardLevels(boards[3]), merged);
    EXPECT_EQ(test::BoardLevels(boards[4]), sold);
    EXPECT_EQ(Saves(first, "MaxLv"), (std::vector<json>{2}));
    EXPECT_EQ(Events(first, "LV"), (std::vector<json>{json::array({{"Bullet_LV", "LV_2"}})}));
    // The first launch's stage-0 report goes out while the scene starts, before the analytics check has
    // answered (the runner answers it at the first frame, as a device does a moment after the start), so
    // it is dropped; the "LV" event above came after the answer.
    EXPECT_TRUE(Events(first, "Clear").empty());
    EXPECT_EQ(Inspected(first, "MoneyText")["text"], "750");
    EXPECT_EQ(Inspected(first, "BulletStackText")["text"], "3 / 52");

    // The next run: the board, the money and the count come back; no second stage-0 report.
    const std::vector<json> second = Run(R"(
{"frame": 2, "inspect": "Bullet2#0"}
{"frame": 2, "inspect": "MoneyText"}
{"frame": 2, "inspect": "BulletStackText"}
)",
                                         5);
    const json bullet = Inspected(second, "Bullet2#0");
    ASSERT_TRUE(bullet.is_object());
    EXPECT_TRUE(bullet["active"].get<bool>());
    EXPECT_EQ(bullet["position"], json::array({-1.0, 1.0, 0.0}));
    EXPECT_EQ(Inspected(second, "MoneyText")["text"], "750");
    EXPECT_EQ(Inspected(second, "BulletStackText")["text"], "3 / 52");
    EXPECT_TRUE(Events(second, "Clear").empty());
    EXPECT_TRUE(Events(second, "LV").empty());  // level 2 was reached before
    // Restoring places the bullet again, which saves the same board.
    ASSERT_EQ(Saves(second, "TileList").size(), 1u);
    EXPECT_EQ(test::BoardLevels(Saves(second, "TileList")[0]), sold);
    EXPECT_TRUE(Warnings(second).empty());
}

TEST_F(BoardRoadTest, ASaveWithValuesOutOfRangeStartsCorrected) {
    road_.Save(R"({
        "Money": 500, "Grid": 9, "DefaultBulletLv": 40, "CurBulletStack": -2, "MaxLv": 0, "GunLv": 12,
        "Stage": -1,
        "TileList": [{"isBullet": true, "BulletLv": 99}, {"isBullet": true, "BulletLv": 3}, {"isBullet": true}]})");
    const std::vector<json> lines = Run(R"(
{"frame": 1, "inspect": "Tile#24"}
{"frame": 1, "inspect": "Bullet3#0"}
{"frame": 1, "inspect": "BulletPriceText"}
{"frame": 1, "inspect": "StageText"}
{"frame": 1, "inspect": "MoneyText"}
)",
                                        3);
    const std::vector<std::string> warnings = Warnings(lines);
    for (const char* key :
         {"Grid", "DefaultBulletLv", "CurBulletStack", "MaxLv", "GunLv", "Stage", "TileList"}) {
        const std::string quoted = std::string("Saved \"") + key + "\"";
        EXPECT_EQ(std::count_if(warnings.begin(), warnings.end(),
                                [&](const std::string& w) { return w.find(quoted) != std::string::npos; }),
                  1)
            << key;
    }
    EXPECT_EQ(warnings.size(), 7u);
    EXPECT_TRUE(Inspected(lines, "Tile#24").is_object());  // five rows
    EXPECT_EQ(Inspected(lines, "Bullet3#0")["position"], json::array({-1.0, 1.0, 0.0}));
    EXPECT_EQ(Inspected(lines, "BulletPriceText")["text"], "860");  // bought level 16
    EXPECT_EQ(Inspected(lines, "StageText")["text"], "LEVEL 0");
    EXPECT_EQ(Inspected(lines, "MoneyText")["text"], "500");
    // The restored bullet raised the highest level from the corrected 1.
    EXPECT_EQ(Saves(lines, "MaxLv"), (std::vector<json>{3}));
}

}  // namespace
