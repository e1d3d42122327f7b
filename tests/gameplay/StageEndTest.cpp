// The end of a stage, the reset for the next one and the reward callbacks.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Journal.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderers.h"
#include "engine/storage/Storage.h"
#include "framework/Managers.h"
#include "framework/PoolManager.h"
#include "framework/ResourceManager.h"
#include "gameplay/Bullet.h"
#include "gameplay/CameraManager.h"
#include "gameplay/GameManager.h"
#include "gameplay/Gun.h"
#include "gameplay/Tile.h"
#include "gameplay/UI_GameScene.h"
#include "tests/support/StageFixture.h"

namespace {

class StageEndTest : public test::StageTest {
protected:
    Bullet& BoardBullet(size_t index) { return *tile(index).Bullet.Get(); }
    // A stage shot and ended, with `money` earned in it.
    void EndedStage(int money) {
        if (game().BulletList.empty()) Place(0, 1);
        ASSERT_TRUE(game().Shot());
        game().RewardMoney = money;
        while (!game().BulletList.empty()) game().BulletList.back()->DestoryBullet();
        Step();  // the camera's routine ends the stage (no gun)
        ASSERT_TRUE(game().IsEnd);
    }
};

TEST_F(StageEndTest, TheEndPanelShowsTheStageAndItEndsOnce) {
    game().FireRateInterval = 0.2f;
    game().GiftBoxCount = 2;
    EndedStage(37);
    EXPECT_TRUE(Shown(UI_GameScene::Images::EndGamePanel));
    EXPECT_FALSE(Shown(UI_GameScene::Images::PlayerController));
    EXPECT_EQ(game().FireRateInterval, 0.5f);
    EXPECT_EQ(EventsNamed("Clear"), (std::vector<std::string>{"Clear Stage=Stage 001"}));
    EXPECT_EQ(Plays("End").size(), 1u);
    // A second end (two end boxes in one step) does nothing.
    game().RewardMoney = 99;
    game().EndGame();
    EXPECT_EQ(EventsNamed("Clear").size(), 1u);
    EXPECT_EQ(Plays("End").size(), 1u);
}

TEST_F(StageEndTest, NextBanksTheStageMoneyOnceAndTheBonusBringsSixTimesInAll) {
    struct Case {
        const char* name;
        int money;
        bool bonus;
        int gained;
    };
    for (const Case& c : {Case{"next", 40, false, 40}, Case{"bonus granted", 40, true, 240},
                          Case{"nothing earned", 0, false, 0}}) {
        SCOPED_TRACE(c.name);
        EndedStage(c.money);
        const int before = game().Money;
        if (c.bonus)
            game().GetEndRVReward();
        else
            ui().Ready();
        EXPECT_EQ(game().Money, before + c.gained);
        EXPECT_EQ(eng::SaveData::Load<int>("Money", 0), game().Money);
        EXPECT_FALSE(game().IsShot);
        EXPECT_FALSE(Shown(UI_GameScene::Images::EndGamePanel));
        EXPECT_TRUE(Shown(UI_GameScene::Images::Ready));
        // A second Ready, or a late reward, changes nothing: no money, no second bullet on a tile.
        const size_t bullets = game().BulletList.size();
        ui().Ready();
        game().GetEndRVReward();
        EXPECT_EQ(game().Money, before + c.gained);
        EXPECT_EQ(game().BulletList.size(), bullets);
    }
    EXPECT_EQ(EventsNamed("RV"), (std::vector<std::string>{"RV RV_Type=Money"}));
}

TEST_F(StageEndTest, ReadyBeforeTheStageEndedDoesNothing) {
    Place(0, 1);
    ASSERT_TRUE(game().Shot());
    const int money = game().Money;
    ui().Ready();
    game().GetEndRVReward();
    EXPECT_TRUE(game().IsShot);
    EXPECT_FALSE(game()._blockList.empty());
    EXPECT_EQ(game().Money, money);
}

TEST_F(StageEndTest, TheResetRemovesTheFieldAndGunsOnceAndRestoresTheBoard) {
    Place(0, 2);
    Place(1, 3);
    Place(2, 4);
    ASSERT_TRUE(game().Shot());
    // Three guns captured, as the board's bullets reaching them would; a gate that removed itself.
    std::vector<Gun*> guns;
    for (auto& r : game()._blockList)
        if (r->Name() == "Gun0" && guns.size() < 3) guns.push_back(r->GetComponent<Gun>());
    for (int c = 0; c < 3; ++c)
        BoardBullet(c).OnTriggerEnter(*guns[static_cast<size_t>(c)]->GetComponent<eng::Collider>());
    ASSERT_EQ(game().GunHeadList.size(), 3u);
    eng::GameObject* gate = game()._blockList.back().Get();
    Managers::Resource()->Destroy(gate);
    Step();
    ASSERT_TRUE(game().BulletList.empty());
    game().EndGame();
    const size_t idleBefore = Managers::Pool()->FindPool("Gun0")->IdleCount();
    ui().Ready();
    EXPECT_TRUE(game()._blockList.empty());
    EXPECT_TRUE(game().GunHeadList.empty());
    // Each of the five guns is back in its pool once.
    EXPECT_EQ(Managers::Pool()->FindPool("Gun0")->IdleCount(), idleBefore + 5);
    EXPECT_FALSE(game().IsGunHeadRun);
    // The board is back: the same levels on the same tiles, resting.
    for (int c = 0; c < 3; ++c) {
        ASSERT_TRUE(tile(c).Bullet);
        EXPECT_EQ(tile(c).Bullet->LV, c + 2);
        EXPECT_EQ(tile(c).Bullet->transform().position(), tile(c).transform().position());
    }
    EXPECT_EQ(game().BulletList.size(), 3u);
    EXPECT_EQ(Managers::Camera()->transform().position(), glm::vec3(0, 13, 1.5f));
    // A second release of a released object does nothing.
    Managers::Resource()->Destroy(&guns[0]->gameObject());
    EXPECT_EQ(Managers::Pool()->FindPool("Gun0")->IdleCount(), idleBefore + 5);
}

TEST_F(StageEndTest, EachResetDrawsASkyFrom0To6) {
    std::set<std::string> skies;
    engine().random().ScriptNext({6});
    game().ResetMap();
    EXPECT_EQ(eng::RenderSettings::Current().skybox()->Name(), "Sky6");
    for (int i = 0; i < 200; ++i) {
        game().ResetMap();
        ASSERT_TRUE(eng::RenderSettings::Current().skybox());
        skies.insert(eng::RenderSettings::Current().skybox()->Name());
    }
    EXPECT_EQ(skies, (std::set<std::string>{"Sky0", "Sky1", "Sky2", "Sky3", "Sky4", "Sky5", "Sky6"}));
}

TEST_F(StageEndTest, TheGunUpgradeOfferTable) {
    struct Case {
        int stage, gunLv;
        double draw;  // the offer's draw from 0 to 2
        bool offered;
    };
    for (const Case& c :
         {Case{3, 0, 1, true}, Case{3, 0, 0, false}, Case{3, 0, 2, false}, Case{2, 0, 1, false},
          Case{1, 4, 1, false}, Case{20, 8, 1, true}, Case{20, 9, 1, false}}) {
        SCOPED_TRACE(testing::Message() << "stage " << c.stage << " gun " << c.gunLv << " draw " << c.draw);
        ui().CloseGunUpgradePanel();
        game().GunLv = c.gunLv;
        game().Stage = c.stage;
        engine().random().ScriptNext({0, c.draw});  // the sky, then the offer
        game().Reset();
        EXPECT_EQ(Shown(UI_GameScene::Images::GunUpgradePanel), c.offered);
        // At gun level 9 no draw is made: the scripted offer draw is left over.
        EXPECT_EQ(engine().random().ScriptedLeft(), c.gunLv == 9 ? 1u : 0u);
        engine().random().ScriptNext({});
        while (engine().random().ScriptedLeft() > 0) engine().random().Range(0, 1);
    }
}

TEST_F(StageEndTest, GunUpgradeRaisesTheLevelUpTo9ClosesTheOfferAndReports) {
    for (int lv : {8, 9}) {
        game().GunLv = lv;
        ui().ActiveGunUpgradePanel();
        game().GunLvUpgrade();
        EXPECT_EQ(game().GunLv, 9);
        EXPECT_EQ(eng::SaveData::Load<int>("GunLv", 0), 9);
        EXPECT_FALSE(Shown(UI_GameScene::Images::GunUpgradePanel));
    }
    EXPECT_EQ(EventsNamed("RV"),
              (std::vector<std::string>{"RV RV_Type=GunUpgrade", "RV RV_Type=GunUpgrade"}));
}

TEST_F(StageEndTest, TheUnlockRewardPlacesOneLevelBelowTheHighestOnTheFirstFreeTile) {
    Place(0, 7);
    Place(1, 2);
    ui().ActiveUnLockBulletPanel(7);
    game().UnLockReward();
    EXPECT_FALSE(Shown(UI_GameScene::Images::UnLockBulletPanel));
    ASSERT_TRUE(tile(2).Bullet);
    EXPECT_EQ(tile(2).Bullet->LV, 6);
    EXPECT_EQ(EventsNamed("RV"), (std::vector<std::string>{"RV RV_Type=UnLockBullet"}));
    // A full board: nothing placed, the event still sent.
    for (size_t i = 0; i < game().TileList.size(); ++i)
        if (!tile(i).isBullet) Place(i, 1);
    const size_t bullets = game().BulletList.size();
    game().UnLockReward();
    EXPECT_EQ(game().BulletList.size(), bullets);
    EXPECT_EQ(EventsNamed("RV").size(), 2u);
}

TEST_F(StageEndTest, AnUnlockRewardDuringAShotIsRecordedAndMadeByTheResetOnce) {
    Place(0, 7);
    ASSERT_TRUE(game().Shot());
    game().UnLockReward();
    // Recorded and saved, but no bullet flies or joins the list: the shot still ends.
    EXPECT_TRUE(tile(1).isBullet);
    EXPECT_EQ(tile(1).BulletLv, 6);
    EXPECT_FALSE(tile(1).Bullet);
    EXPECT_EQ(game().BulletList.size(), 1u);
    const auto saved = eng::SaveData::Load<std::vector<TileRecord>>("TileList", {});
    ASSERT_GT(saved.size(), 1u);
    EXPECT_TRUE(saved[1].isBullet);
    EXPECT_EQ(saved[1].BulletLv, 6);
    game().BulletList.back()->DestoryBullet();
    Step();
    ASSERT_TRUE(game().IsEnd);
    ui().Ready();
    ASSERT_TRUE(tile(1).Bullet);
    EXPECT_EQ(tile(1).Bullet->LV, 6);
    EXPECT_EQ(game().BulletList.size(), 2u);
}

}  // namespace
