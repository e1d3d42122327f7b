// The road of one stage on the authored Game scene, through the screen's buttons: buy, shoot, the
// column's blocks break and its gun is captured, the end panel, next; the end bonus; a reward that
// arrives during a shot.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/Renderers.h"
#include "engine/storage/Storage.h"
#include "framework/Managers.h"
#include "gameplay/Block.h"
#include "gameplay/Bullet.h"
#include "gameplay/CameraManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/Tile.h"
#include "gameplay/UI_GameScene.h"
#include "tests/support/StageFixture.h"

namespace {

using Buttons = UI_GameScene::Buttons;
using Images = UI_GameScene::Images;
using Texts = UI_GameScene::Texts;

class StageRoadTest : public test::StageTest {
protected:
    // The block levels of a field column, summed (what breaking all of them pays).
    int ColumnPay(size_t column) {
        int sum = 0;
        for (int c : game()._lvListParents[column])
            if (c != GameManager::kGiftBoxCell) sum += c;
        return sum;
    }
    int BlocksLeftIn(float x) {
        int n = 0;
        for (auto& r : game()._blockList)
            if (r && r->CompareTag("Block") && std::abs(r->transform().position().x - x) < 0.1f) ++n;
        return n;
    }
    // The run after a capture is the runner's: it ends at an end box, which calls EndGame.
    void RunnerReachesAnEndBox() {
        ASSERT_TRUE(game().IsGunHeadRun);
        StepSeconds(1);
        game().EndGame();
    }
};

TEST_F(StageRoadTest, OneStageFromBuyingToTheNextBoard) {
    ASSERT_TRUE(Click(Buttons::AddBullet));
    ASSERT_EQ(game().Money, 60);
    const auto record = eng::SaveData::Load<std::vector<TileRecord>>("TileList", {});
    ASSERT_TRUE(Click(Buttons::ShotBtn));
    EXPECT_FALSE(Shown(Images::Ready));
    EXPECT_EQ(TextOf(Texts::StageText), "LEVEL 1");
    const int pay = ColumnPay(0);
    ASSERT_TRUE(StepUntil([&] { return game().BulletList.empty(); }));
    // Column 0's blocks broke and paid; its gun went to the runner and the run began.
    EXPECT_EQ(BlocksLeftIn(-2), 0);
    EXPECT_EQ(game().RewardMoney, pay);
    ASSERT_EQ(game().GunHeadList.size(), 1u);
    EXPECT_TRUE(Shown(Images::PlayerController));
    RunnerReachesAnEndBox();
    // The end panel with the stage's money, and the clear report.
    EXPECT_TRUE(Shown(Images::EndGamePanel));
    EXPECT_FALSE(Shown(Images::PlayerController));
    EXPECT_EQ(TextOf(Texts::RewardMoneyText), std::to_string(pay));
    EXPECT_EQ(TextOf(Texts::RVRewardMoneyText), std::to_string(5 * pay));
    const auto clears = EventsNamed("Clear");
    EXPECT_NE(std::find(clears.begin(), clears.end(), "Clear Stage=Stage 001"), clears.end());
    // Next: the money banked and saved, the field gone, the board restored from its record.
    ASSERT_TRUE(Click(Buttons::NextBtn));
    EXPECT_EQ(game().Money, 60 + pay);
    EXPECT_EQ(eng::SaveData::Load<int>("Money", 0), 60 + pay);
    EXPECT_EQ(TextOf(Texts::MoneyText), std::to_string(60 + pay));
    EXPECT_FALSE(Shown(Images::EndGamePanel));
    EXPECT_TRUE(Shown(Images::Ready));
    EXPECT_TRUE(game()._blockList.empty());
    EXPECT_TRUE(game().GunHeadList.empty());
    ASSERT_NE(bulletOn(0), nullptr);
    EXPECT_EQ(bulletOn(0)->LV, 1);
    EXPECT_EQ(game().BulletList.size(), 1u);
    const auto after = eng::SaveData::Load<std::vector<TileRecord>>("TileList", {});
    ASSERT_EQ(after.size(), record.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].isBullet, record[i].isBullet) << i;
        EXPECT_EQ(after[i].BulletLv, record[i].BulletLv) << i;
    }
    EXPECT_TRUE(eng::RenderSettings::Current().skybox());
    EXPECT_EQ(Managers::Camera()->transform().position(), glm::vec3(0, 13, 1.5f));
    // The next shot is stage 2.
    ASSERT_TRUE(Click(Buttons::ShotBtn));
    EXPECT_EQ(TextOf(Texts::StageText), "LEVEL 2");
}

TEST_F(StageRoadTest, AGrantedEndBonusBringsSixTimesTheStagesMoneyInAll) {
    Place(0, 4);
    Place(3, 2);
    ASSERT_TRUE(Click(Buttons::ShotBtn));
    ASSERT_TRUE(StepUntil([&] { return game().BulletList.empty(); }));
    RunnerReachesAnEndBox();
    const int money = game().Money, stage = game().RewardMoney;
    ASSERT_GT(stage, 0);
    // The bonus button asks the ads facade for a rewarded ad; the reward it grants runs the callback.
    Click(Buttons::RVRewardBtn);
    game().GetEndRVReward();
    EXPECT_EQ(game().Money, money + 6 * stage);
    EXPECT_FALSE(Shown(Images::EndGamePanel));
    EXPECT_TRUE(Shown(Images::Ready));
    // The next button, pressed late, and a second grant change nothing.
    Click(Buttons::NextBtn);
    game().GetEndRVReward();
    EXPECT_EQ(game().Money, money + 6 * stage);
    EXPECT_EQ(game().BulletList.size(), 2u);
    EXPECT_EQ(EventsNamed("RV"), (std::vector<std::string>{"RV RV_Type=Money"}));
}

TEST_F(StageRoadTest, AnUnlockRewardDuringAShotDoesNotSoftLock) {
    // Two level-2 bullets merged into a new level 3: the unlock offer opens and stays open.
    Place(0, 2);
    Place(1, 2);
    Drag(tile(1).transform().position(), tile(0).transform().position());
    ASSERT_NE(bulletOn(0), nullptr);
    ASSERT_EQ(bulletOn(0)->LV, 3);
    ASSERT_TRUE(Shown(Images::UnLockBulletPanel));
    ASSERT_TRUE(Click(Buttons::ShotBtn));
    Step(10);
    // The reward arrives while the bullet flies: recorded on the first free tile, no bullet made now.
    Click(Buttons::RVUnLockRewardBtn);
    game().UnLockReward();
    EXPECT_FALSE(Shown(Images::UnLockBulletPanel));
    EXPECT_TRUE(tile(1).isBullet);
    EXPECT_EQ(tile(1).BulletLv, 2);
    // The shot still ends.
    ASSERT_TRUE(StepUntil([&] { return game().BulletList.empty(); }));
    if (game().IsGunHeadRun) RunnerReachesAnEndBox();
    ASSERT_TRUE(game().IsEnd);
    ASSERT_TRUE(Click(Buttons::NextBtn));
    // The reset made the recorded bullet, once.
    ASSERT_NE(bulletOn(1), nullptr);
    EXPECT_EQ(bulletOn(1)->LV, 2);
    EXPECT_EQ(game().BulletList.size(), 2u);
}

}  // namespace
