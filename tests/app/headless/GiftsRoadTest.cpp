// The quest's road (and what of the gift boxes' road a script reaches) on the authored Game scene,
// played from outside through the headless runner's script and checked from its journal alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "tests/support/HeadlessRoad.h"

namespace {

using nlohmann::json;
using test::Events;
using test::Inspected;
using test::Saves;

class GiftsRoadTest : public ::testing::Test {
protected:
    std::vector<json> Run(const std::string& script, int frames) {
        return road_.Journal({.script = script, .frames = frames});
    }

    test::HeadlessRoad road_;
};

TEST_F(GiftsRoadTest, AQuestIsMetClaimedAndItsCoinsRaiseTheMoneyAsTheyLand) {
    road_.Save(R"({"Money": 1000})");
    // The first bullet meets quest level 0 (one level-1 bullet); the claim sends twenty coins, each
    // paying 1 + 3 when it lands, between 1.1 and 1.35 s later.
    const std::vector<json> lines = Run(R"(
{"frame": 5, "tap": "AddBullet"}
{"frame": 20, "inspect": "QuestText"}
{"frame": 30, "tap": "QuestButton"}
{"frame": 40, "inspect": "QuestText"}
{"frame": 40, "inspect": "MoneyText"}
{"frame": 130, "inspect": "MoneyText"}
)",
                                        140);
    const std::vector<json> quest = Inspected(lines, "QuestText");
    ASSERT_EQ(quest.size(), 2u);
    EXPECT_EQ(quest[0]["text"], "1 / 1");
    EXPECT_EQ(quest[1]["text"], "1 / 5");  // the next quest at once: five level-1 bullets
    EXPECT_EQ(Saves(lines, "QuestLv"), (std::vector<json>{1}));
    EXPECT_EQ(Events(lines, "quest"), (std::vector<json>{json::array({{"Quest", "Quest_1"}})}));
    EXPECT_EQ(test::SoundPlays(lines, "Clear"), 1);

    // The purchase, then one save per landed coin.
    std::vector<json> money = {900};
    for (int k = 1; k <= 20; ++k) money.push_back(900 + 4 * k);
    EXPECT_EQ(Saves(lines, "Money"), money);
    const std::vector<json> shown = Inspected(lines, "MoneyText");
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0]["text"], "900");
    EXPECT_EQ(shown[1]["text"], "980");

    // The next run starts at quest level 1.
    const std::vector<json> next = Run(R"({"frame": 2, "inspect": "QuestText"})", 4);
    EXPECT_EQ(Inspected(next, "QuestText").at(0)["text"], "1 / 5");
}

}  // namespace
