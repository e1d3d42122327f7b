// Quests: the saved level, the claim with its event, sound and coin flights, payments as coins land,
// two claims before the coins land, and the end of the table.
#include <gtest/gtest.h>

#include "engine/core/Journal.h"
#include "engine/storage/Storage.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/UIGraphics.h"
#include "engine/world/Engine.h"
#include "framework/Managers.h"
#include "gameplay/GameManager.h"
#include "gameplay/Quest.h"
#include "tests/support/GameSceneFixture.h"

namespace {

using Buttons = UI_GameScene::Buttons;
using Images = UI_GameScene::Images;
using Texts = UI_GameScene::Texts;

class QuestTest : public test::GameSceneTest {
protected:
    // Boots with `levels` on the board, quest level `questLv`, 0 money and analytics ready.
    void BootWith(const std::vector<int>& levels, int questLv) {
        SaveBoard(levels);
        eng::SaveData::Save("QuestLv", questLv);
        eng::SaveData::Save("Money", 0);
        eng::PlayerPrefs::SetInt("clear", 1);
        AnalyticsReady();
        Boot();
    }
    Quest& quest() { return *Managers::Q(); }
    // The coins flying over the screen now.
    std::vector<eng::GameObject*> Coins() {
        std::vector<eng::GameObject*> out;
        eng::Transform& root = ui().transform();
        for (int i = 0; i < root.childCount(); ++i) {
            eng::GameObject& child = root.GetChild(i)->gameObject();
            if (child.Name() == "Coin" && child.activeSelf()) out.push_back(&child);
        }
        return out;
    }
    // Every coin of the next claim waits the shortest time (0.1 s), so each flight lasts 1.1 s.
    void ShortestWaits(int claims = 1) {
        std::vector<double> draws;
        for (int i = 0; i < Quest::kCoinCount * claims; ++i) draws.insert(draws.end(), {0.5, 0.5, 0.0});
        engine().random().ScriptNext(draws);
    }
    std::vector<std::string> QuestEvents() {
        std::vector<std::string> out;
        for (const std::string& e : Events())
            if (e.rfind("quest", 0) == 0) out.push_back(e);
        return out;
    }
};

TEST_F(QuestTest, ASavedQuestLevelIsKeptWithinTheTableAndItsEnd) {
    const std::pair<int, int> cases[] = {{0, 0}, {57, 57}, {164, 164}, {165, 164}, {-3, 0}, {1000000, 164}};
    for (const auto& [saved, used] : cases) {
        eng::SaveData::Save("QuestLv", saved);
        log().Clear();
        Quest q;
        q.Init();
        EXPECT_EQ(q.QuestLv, used) << saved;
        EXPECT_EQ(log().CountContaining("Saved \"QuestLv\""), saved == used ? 0 : 1) << saved;
    }
    eng::SaveData::DeleteKey("QuestLv");
    Quest q;
    q.QuestLv = 9;
    q.Init();
    EXPECT_EQ(q.QuestLv, 0);
}

TEST_F(QuestTest, AClaimRaisesTheLevelSendsTheEventAndCoinsPayAsTheyLand) {
    BootWith({1}, 0);
    ASSERT_TRUE(game().IsQuestClear);
    eng::Journal::Clear();
    const glm::vec2 from = ui().QusetPos();
    ShortestWaits();
    ASSERT_TRUE(Click(Buttons::QuestButton));

    EXPECT_EQ(quest().QuestLv, 1);
    EXPECT_EQ(eng::SaveData::Load<int>("QuestLv", 0), 1);
    EXPECT_EQ(QuestEvents(), (std::vector<std::string>{"quest Quest=Quest_1"}));
    int clears = 0;
    for (const auto& e : eng::Journal::Entries("audio"))
        if (e.value("play", "") == "Clear") {
            ++clears;
            EXPECT_EQ(e["source"], "Effect");
            EXPECT_NEAR(e["volume"].get<double>(), 0.7, 1e-6);
        }
    EXPECT_EQ(clears, 1);
    // The next quest shows at once: five level-1 bullets, one on the board.
    EXPECT_FALSE(game().IsQuestClear);
    EXPECT_EQ(TextOf(Texts::QuestText), "1 / 5");

    std::vector<eng::GameObject*> coins = Coins();
    ASSERT_EQ(coins.size(), 20u);
    for (eng::GameObject* c : coins) EXPECT_EQ(glm::vec2(c->transform().position()), from);
    StepSeconds(0.5);
    // Out to points around the quest button, within the spread (500 reference pixels).
    const float radius = 500.0f * ui().transform().lossyScale().x;
    for (eng::GameObject* c : Coins())
        EXPECT_LE(glm::distance(glm::vec2(c->transform().position()), from), radius + 1.0f);
    StepSeconds(0.5);
    EXPECT_EQ(Coins().size(), 20u);
    EXPECT_EQ(game().Money, 0);  // nothing has landed yet
    StepSeconds(0.15);
    // Each coin paid 1 + 3 when it landed, and went back to its pool.
    EXPECT_TRUE(Coins().empty());
    EXPECT_EQ(game().Money, 80);
    EXPECT_EQ(eng::SaveData::Load<int>("Money", 0), 80);
    EXPECT_EQ(TextOf(Texts::MoneyText), "80");
}

TEST_F(QuestTest, FlightsLastBetweenOneAndAQuarterAndOneAndAThirdSecondsOfGameTime) {
    BootWith({1}, 0);
    Click(Buttons::QuestButton);
    StepSeconds(1.05);
    EXPECT_EQ(game().Money, 0);
    // Game time stands still behind the no-internet pause: no coin lands.
    engine().SetTimeScale(0);
    StepSeconds(3);
    EXPECT_EQ(game().Money, 0);
    EXPECT_EQ(Coins().size(), 20u);
    engine().SetTimeScale(1);
    StepSeconds(0.35);
    EXPECT_EQ(game().Money, 80);
}

TEST_F(QuestTest, AClaimThatMeetsTheNextQuestLeavesItClaimableAtOnce) {
    BootWith({1, 1, 1, 1, 1}, 0);
    Click(Buttons::QuestButton);
    EXPECT_EQ(quest().QuestLv, 1);
    EXPECT_TRUE(game().IsQuestClear);
    EXPECT_EQ(TextOf(Texts::QuestText), "5 / 5");
    EXPECT_TRUE(Shown(Images::Check));
    EXPECT_TRUE(eng::Tweens::IsTweening(ui().GetButton(Buttons::QuestButton)->transform()));
}

TEST_F(QuestTest, EachCoinPaysByTheLevelCurrentWhenItLands) {
    // Quest level 4 (five level-2 bullets) moves to level 5 (one level-3 bullet): each coin pays 3 + 3.
    BootWith({2, 2, 2, 2, 2}, 4);
    Click(Buttons::QuestButton);
    EXPECT_EQ(TextOf(Texts::QuestText), "0 / 1");
    StepSeconds(1.4);
    EXPECT_EQ(game().Money, 20 * 6);
}

TEST_F(QuestTest, CoinsOfTwoClaimsAllPayByTheLevelCurrentWhenTheyLand) {
    BootWith({1, 1, 1, 1, 1, 2}, 0);
    ShortestWaits(2);
    Click(Buttons::QuestButton);  // to level 1, met at once by the five level-1 bullets
    ASSERT_TRUE(game().IsQuestClear);
    StepSeconds(0.5);
    Click(Buttons::QuestButton);  // to level 2, one level-2 bullet: met as well
    EXPECT_EQ(quest().QuestLv, 2);
    EXPECT_EQ(QuestEvents(), (std::vector<std::string>{"quest Quest=Quest_1", "quest Quest=Quest_2"}));
    EXPECT_EQ(Coins().size(), 40u);
    StepSeconds(0.7);  // the first claim's coins land
    EXPECT_EQ(game().Money, 20 * (2 + 3));
    StepSeconds(0.5);
    EXPECT_EQ(game().Money, 40 * (2 + 3));
    EXPECT_TRUE(Coins().empty());
}

TEST_F(QuestTest, TheLastClaimEndsTheTableAndItsCoinsPayByTheLastRow) {
    std::vector<int> board(10, 34);
    BootWith(board, 163);
    // 25 level-34 bullets are asked for.
    EXPECT_EQ(TextOf(Texts::QuestText), "10 / 25");
    EXPECT_FALSE(game().IsQuestClear);
    // The goal met on a larger board (a test shortcut: the count walk is the board's).
    game().IsQuestClear = true;
    Click(Buttons::QuestButton);
    EXPECT_EQ(quest().QuestLv, 164);
    EXPECT_EQ(eng::SaveData::Load<int>("QuestLv", 0), 164);
    EXPECT_EQ(QuestEvents(), (std::vector<std::string>{"quest Quest=Quest_164"}));
    // Finished: the last goal shown as met, nothing to claim, no pulse.
    EXPECT_FALSE(game().IsQuestClear);
    EXPECT_EQ(TextOf(Texts::QuestText), "25 / 25");
    EXPECT_TRUE(Shown(Images::Check));
    EXPECT_EQ(ui().GetImage(Images::QuestBulletImg)->sprite->Name(), "BulletImg34");
    EXPECT_EQ(ui().GetButton(Buttons::QuestButton)->GetComponent<eng::Image>()->sprite->Name(), "QuestClear");
    EXPECT_FALSE(eng::Tweens::IsTweening(ui().GetButton(Buttons::QuestButton)->transform()));
    StepSeconds(1.4);
    EXPECT_EQ(game().Money, 20 * (34 + 3));

    // A stale flag claims nothing past the table.
    game().IsQuestClear = true;
    Click(Buttons::QuestButton);
    EXPECT_EQ(quest().QuestLv, 164);
    EXPECT_TRUE(Coins().empty());
    // A restart at the end shows the same finished look.
    game().CheckQuestClear();
    EXPECT_EQ(TextOf(Texts::QuestText), "25 / 25");
    EXPECT_FALSE(game().IsQuestClear);
}

TEST_F(QuestTest, AClaimWhileTheGoalIsNotMetDoesNothing) {
    BootWith({2}, 0);
    eng::Journal::Clear();
    Click(Buttons::QuestButton);
    EXPECT_EQ(quest().QuestLv, 0);
    EXPECT_TRUE(QuestEvents().empty());
    EXPECT_TRUE(Coins().empty());
    EXPECT_EQ(eng::Journal::Count("audio"), 0u);
}

}  // namespace
