// The roads of a gift box and of a quest on the authored Game scene, in process: a shot wins gift
// boxes, the next stage places them on free tiles and a touch opens one; the rewarded box counts down
// and its reward places a bullet; a quest is met, claimed, and its coins raise the money as they land.
#include <gtest/gtest.h>

#include "engine/storage/Storage.h"
#include "framework/Managers.h"
#include "gameplay/Bullet.h"
#include "gameplay/GameManager.h"
#include "gameplay/GiftBox.h"
#include "gameplay/Quest.h"
#include "gameplay/RVGiftBox.h"
#include "gameplay/Tile.h"
#include "tests/support/StageFixture.h"

namespace {

using Buttons = UI_GameScene::Buttons;

class GiftBoxRoadTest : public test::StageTest {
protected:
    template <class Box>
    Box* BoxOn(size_t i) {
        eng::Transform& parent = game().BulletParents->transform();
        for (int k = 0; k < parent.childCount(); ++k) {
            eng::GameObject& go = parent.GetChild(k)->gameObject();
            Box* box = go.GetComponent<Box>();
            if (box && !go.IsDestroyRequested() && box->CurTile.Get() == &tile(i)) return box;
        }
        return nullptr;
    }
    // Plays stages with the board's bullets until one wins a gift box; the number won.
    int PlayUntilAGiftBoxIsWon() {
        for (int stage = 0; stage < 8; ++stage) {
            EXPECT_TRUE(ShootOut());
            const int won = game().GiftBoxCount;
            FinishStage();
            if (won > 0) return won;
        }
        return 0;
    }
};

TEST_F(GiftBoxRoadTest, AShotWinsGiftBoxesThatTheNextStagePlacesAndATouchOpens) {
    // Highest level 4: no rewarded box joins in.
    Place(2, 4);
    const int won = PlayUntilAGiftBoxIsWon();
    ASSERT_GT(won, 0);
    // The boxes fill the first free tiles in board order: 0, 1, 3, 4, 5, ...
    std::vector<size_t> free;
    for (size_t i = 0; i < game().TileList.size(); ++i)
        if (i != 2) free.push_back(i);
    for (int k = 0; k < won; ++k) {
        ASSERT_NE(BoxOn<GiftBox>(free[k]), nullptr) << free[k];
        EXPECT_TRUE(tile(free[k]).isGiftBox);
    }
    EXPECT_EQ(game().GiftBoxCount, 0);
    ASSERT_NE(bulletOn(2), nullptr);  // the board's bullet came back

    // A touch on the first box opens it into a bullet of level 1 or 2 (a draw from (1, (int)3.2)).
    Tap(ScreenOf(tile(free[0]).transform().position()));
    Step();
    ASSERT_NE(bulletOn(free[0]), nullptr);
    EXPECT_GE(bulletOn(free[0])->LV, 1);
    EXPECT_LE(bulletOn(free[0])->LV, 2);
    EXPECT_FALSE(tile(free[0]).isGiftBox);
    EXPECT_EQ(BoxOn<GiftBox>(free[0]), nullptr);
}

TEST_F(GiftBoxRoadTest, ARewardedBoxCountsDownAndItsRewardPlacesABullet) {
    Place(2, 6);
    // Readying at a highest level of 6: every flip 0, so the first free tile gets the rewarded box.
    ASSERT_TRUE(ShootOut());
    game().GiftBoxCount = 0;
    engine().random().ScriptNext(std::vector<double>(64, 0));
    FinishStage();
    RVGiftBox* box = BoxOn<RVGiftBox>(0);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsRoutineRunning("Timer"));
    StepSeconds(1);
    // The release stops the countdown and asks for a rewarded ad; the reward (the ads facade's
    // callback) places a bullet of level 5 on the box's tile and removes the box.
    std::function<void()> reward = box->RewardCallback();
    Tap(ScreenOf(tile(0).transform().position()));
    EXPECT_FALSE(box->IsRoutineRunning("Timer"));
    reward();
    Step();
    ASSERT_NE(bulletOn(0), nullptr);
    EXPECT_EQ(bulletOn(0)->LV, 5);
    EXPECT_EQ(BoxOn<RVGiftBox>(0), nullptr);
    EXPECT_EQ(EventsNamed("RV"), (std::vector<std::string>{"RV RV_Type=RVGiftBox"}));
}

TEST_F(GiftBoxRoadTest, AQuestIsMetClaimedAndPaidByItsCoins) {
    const int before = game().Money;
    ASSERT_TRUE(Click(Buttons::AddBullet));  // one level-1 bullet meets quest level 0
    ASSERT_TRUE(game().IsQuestClear);
    ASSERT_TRUE(Click(Buttons::QuestButton));
    EXPECT_EQ(Managers::Q()->QuestLv, 1);
    EXPECT_EQ(EventsNamed("quest"), (std::vector<std::string>{"quest Quest=Quest_1"}));
    StepSeconds(1.4);
    EXPECT_EQ(game().Money, before - game().kBulletPriceList[1] + 20 * 4);
    EXPECT_EQ(eng::SaveData::Load<int>("Money", 0), game().Money);
}

}  // namespace
