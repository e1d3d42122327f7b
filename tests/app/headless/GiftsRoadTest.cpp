// The roads of the gift boxes and of a quest on the authored Game scene, played from outside through the
// headless runner's script and checked from its journal alone: a shot wins gift boxes, the next stage
// places them and a touch opens one; a rewarded box counts down and the ad's answer decides its bullet;
// a quest is met, claimed, and its coins raise the money as they land.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "tests/support/HeadlessRoad.h"

namespace {

using nlohmann::json;
using test::Events;
using test::Inspected;
using test::Saves;
using test::SoundPlays;

// How many of the mediation SDK's journal lines say `value` under `key`.
int MediationLines(const std::vector<json>& lines, const std::string& key, const std::string& value) {
    int n = 0;
    for (const json& l : lines)
        if (l.value("call", "") == "mediation" && l["data"].value(key, "") == value) ++n;
    return n;
}

// The board records saved from frame `from` on.
std::vector<json> BoardsFrom(const std::vector<json>& lines, int64_t from) {
    std::vector<json> out;
    for (const json& l : lines)
        if (l["frame"].get<int64_t>() >= from && l.contains("save") && l["save"]["key"] == "TileList")
            out.push_back(l["save"]["value"]);
    return out;
}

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

TEST_F(GiftsRoadTest, AShotWinsGiftBoxesThatTheNextStagePlacesAndATouchOpens) {
    road_.Save(test::kStrongBoardSave);
    const std::vector<json> lines = road_.Journal({.script = test::ShotAndRunScript() + R"(
{"frame": 2200, "inspect": "EndGamePanel"}
{"frame": 2210, "tap": "NextBtn"}
{"frame": 2240, "inspect": "GiftBox#0"}
{"frame": 2240, "inspect": "GiftBox#4"}
{"frame": 2250, "tap": "GiftBox#0"}
)",
                                                   .frames = 2270,
                                                   .seed = 7});
    test::ExpectNoFault(lines);
    // The shot broke gift boxes in the field and the run ended on the end panel.
    const int won = SoundPlays(lines, "GetGiftBox");
    EXPECT_GE(won, 5);
    ASSERT_EQ(Inspected(lines, "EndGamePanel").size(), 1u);
    EXPECT_TRUE(Inspected(lines, "EndGamePanel")[0]["active"].get<bool>());

    // The next stage puts the bullets back and a box on each of the five free tiles, in board order
    // (tile 5 at (-2, 1, 1) to tile 9 at (2, 1, 1)); those won beyond them are lost.
    EXPECT_EQ(Inspected(lines, "GiftBox#0").at(0)["position"], json::array({-2.0, 1.0, 1.0}));
    EXPECT_EQ(Inspected(lines, "GiftBox#4").at(0)["position"], json::array({2.0, 1.0, 1.0}));

    // The touch opens the first box into a bullet of a level from 30 % to 80 % of the highest (6 to 15),
    // with its sound, and the board is saved with it.
    EXPECT_EQ(SoundPlays(lines, "Open"), 1);
    const std::vector<json> boards = BoardsFrom(lines, 2250);
    ASSERT_EQ(boards.size(), 1u);
    const std::vector<int> levels = test::BoardLevels(boards[0]);
    ASSERT_EQ(levels.size(), 10u);
    EXPECT_GE(levels[5], 6);
    EXPECT_LE(levels[5], 15);
    EXPECT_EQ(levels, (std::vector<int>{20, 20, 20, 20, 20, levels[5], 0, 0, 0, 0}));
}

// The rewarded box's road with the ad's answer given by the script. Saved progress just before stage 5,
// at a highest level of 5: the bought level-1 bullet and its column break each other (no gun), and at
// the next stage's readying seed 23 puts the rewarded box on tile 2, at (0, 1, 0), with no gun upgrade
// panel over it. The ad is loaded by frame 272 (the mediation SDK ready at 0.5 s).
struct RewardedCase {
    const char* name;
    const char* answer;  // the mediation SDK's answer to the show, at frame 340
    bool shotFirst;      // a shot started at frame 330, before the answer arrives
};

class RewardedGiftBoxRoadTest : public GiftsRoadTest, public ::testing::WithParamInterface<RewardedCase> {
protected:
    test::Played Play(const RewardedCase& c) {
        road_.Save(R"({"Stage": 4, "MaxLv": 5})");
        std::string script = R"({"time": 0.5, "sdk": "mediation", "call": "InitializeSdk", "answer": "Ready"}
{"frame": 5, "tap": "AddBullet"}
{"frame": 10, "tap": "ShotBtn"}
{"frame": 210, "tap": "NextBtn"}
{"frame": 220, "inspect": "GunUpgradePanel"}
{"frame": 220, "inspect": "Ring"}
{"frame": 310, "inspect": "Ring"}
{"frame": 320, "tap": "RVGiftBox"}
{"frame": 330, "inspect": "Ring"}
)";
        if (c.shotFirst)
            script += R"({"frame": 330, "tap": "ShotBtn"})"
                      "\n";
        script +=
            fmt::format(R"({{"frame": 340, "sdk": "mediation", "call": "ShowRewarded", "answer": "{}"}})"
                        "\n"
                        R"({{"frame": 339, "inspect": "Ring"}})"
                        "\n",
                        c.answer);
        // What stands on tile 2 afterwards: a bullet, or the box (past the end of its countdown).
        if (std::string(c.answer) == "Rewarded")
            script += R"({"frame": 350, "inspect": "Bullet4"})"
                      "\n";
        else
            script += R"({"frame": 600, "inspect": "RVGiftBox"})"
                      "\n"
                      R"({"frame": 600, "inspect": "Ring"})"
                      "\n";
        return road_.Play({.script = script, .frames = 620, .seed = 23});
    }
};

TEST_P(RewardedGiftBoxRoadTest, TheBoxCountsDownAndTheAdsAnswerDecidesItsBullet) {
    const RewardedCase& c = GetParam();
    const test::Played p = Play(c);
    const std::vector<json>& lines = p.lines;
    test::ExpectNoFault(lines);
    EXPECT_FALSE(Inspected(lines, "GunUpgradePanel").at(0)["active"].get<bool>());

    // The ring drains on game time, a fifth a second (1.5 s between the two looks), and stands still
    // once the box is touched (its release at frame 321 stops the countdown).
    const std::vector<json> ring = Inspected(lines, "Ring");
    ASSERT_GE(ring.size(), 4u);
    EXPECT_NEAR(ring[0]["fill"].get<float>() - ring[1]["fill"].get<float>(), 0.3f, 0.01f);
    EXPECT_FLOAT_EQ(ring[2]["fill"].get<float>(), ring[3]["fill"].get<float>());
    EXPECT_EQ(MediationLines(lines, "call", "ShowRewarded"), 1);
    EXPECT_EQ(MediationLines(lines, "result", c.answer), 1);

    const bool rewarded = std::string(c.answer) == "Rewarded";
    // A reward gives a bullet of the highest level less one on the box's tile, the box's event, the
    // opening's sound; during a shot it is only recorded on the tile (the next stage makes it).
    const std::vector<json> boards = BoardsFrom(lines, 340);
    EXPECT_EQ(Events(lines, "RV"),
              rewarded ? std::vector<json>{json::array({{"RV_Type", "RVGiftBox"}})} : std::vector<json>{});
    EXPECT_EQ(SoundPlays(lines, "Open"), rewarded ? 1 : 0);
    if (rewarded) {
        ASSERT_EQ(boards.size(), 1u);
        EXPECT_EQ(test::BoardLevels(boards[0]), (std::vector<int>{1, 0, 4, 0, 0, 0, 0, 0, 0, 0}));
    } else {
        EXPECT_TRUE(boards.empty());
    }
    if (rewarded && !c.shotFirst) {
        EXPECT_EQ(p.status, 0) << p.err;
        EXPECT_EQ(Inspected(lines, "Bullet4").at(0)["position"], json::array({0.0, 1.0, 0.0}));
    } else if (rewarded) {
        EXPECT_EQ(p.status, 2);
        EXPECT_NE(p.err.find("\"Bullet4\": no object of that name"), std::string::npos) << p.err;
    } else {
        // No reward: the box stays, its countdown stopped, past the 5 s it had.
        EXPECT_EQ(p.status, 0) << p.err;
        EXPECT_EQ(Inspected(lines, "RVGiftBox").at(0)["position"], json::array({0.0, 1.0, 0.0}));
        EXPECT_FLOAT_EQ(ring.back()["fill"].get<float>(), ring[3]["fill"].get<float>());
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, RewardedGiftBoxRoadTest,
                         ::testing::Values(RewardedCase{"Granted", "Rewarded", false},
                                           RewardedCase{"ClosedWithoutReward", "Closed", false},
                                           RewardedCase{"GrantedDuringTheNextShot", "Rewarded", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
